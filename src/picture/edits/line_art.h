// The line-art command: a layer's pixels become black lines whose alpha is the
// darkness of the pixel, as one paint operation with undo. Per pixel, with
// l = (77 R + 150 G + 29 B) >> 8: B = G = R = 0, A = A × (255 − l) div 255.
#pragma once

namespace paint {

class Layer;
class Pic;

void extract_line(Pic* picture, Layer* layer);

}  // namespace paint
