// Reads a PSD document with the ag-psd package and prints its layer tree,
// one line per layer, top first, children after their folder:
//   depth kind name left top right bottom opacity hidden clipping blend
// kind is "layer", "open" or "closed"; opacity 0–255.
'use strict';
const fs = require('fs');
const { readPsd } = require('ag-psd');

const file = process.argv[2];
if (!file) throw new Error('usage: read_tree.js <file.psd>');
const psd = readPsd(fs.readFileSync(file), { skipCompositeImageData: true, skipLayerImageData: true, skipThumbnail: true });

function walk(layers, depth) {
  // ag-psd lists children bottom first.
  for (let i = layers.length - 1; i >= 0; i--) {
    const l = layers[i];
    const kind = l.children ? (l.opened ? 'open' : 'closed') : 'layer';
    const fields = [depth, kind, JSON.stringify(l.name), l.left | 0, l.top | 0, l.right | 0, l.bottom | 0,
      Math.round((l.opacity === undefined ? 1 : l.opacity) * 255), l.hidden ? 1 : 0, l.clipping ? 1 : 0,
      JSON.stringify(l.blendMode || '')];
    console.log(fields.join(' '));
    if (l.children) walk(l.children, depth + 1);
  }
}
console.log(psd.width + ' ' + psd.height);
walk(psd.children || [], 0);
