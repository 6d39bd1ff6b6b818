// Writes PSD documents with the ag-psd package and, beside each, what every
// layer must read back as: generate.js <output folder>
//
// For document NAME: NAME.psd, NAME.txt with one line per layer record in file
// order (bottom first) — kind hidden opacity clipping blend-key left top width
// height mask-left mask-top mask-width mask-height mask-default name — and
// NAME.<index>.rgba / NAME.<index>.mask with the layer's pixels and mask bytes.
'use strict';
const fs = require('fs');
const path = require('path');
const { writePsdBuffer } = require('ag-psd');

const out = process.argv[2];
if (!out) throw new Error('usage: generate.js <output folder>');
fs.mkdirSync(out, { recursive: true });

// A seeded generator, so the files are the same on every run.
let seed = 12345;
function rnd() {
  seed = (seed * 1103515245 + 12345) & 0x7fffffff;
  return seed / 0x7fffffff;
}

function image(w, h, f) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const p = f(x, y);
      data.set(p, (y * w + x) * 4);
    }
  return { width: w, height: h, data };
}

function layer(name, left, top, w, h, f, extra = {}) {
  return Object.assign({ name, left, top, right: left + w, bottom: top + h, imageData: image(w, h, f) }, extra);
}

const keys = { normal: 'norm', multiply: 'mul ', screen: 'scrn', 'pass through': 'pass', 'linear dodge': 'lddg' };

// The records ag-psd writes, bottom first: a group is its end marker, its
// children, then the group itself.
function flatten(children, list) {
  for (const l of children) {
    if (l.children) {
      list.push({ name: '</Layer group>', kind: 3, layer: {} });
      flatten(l.children, list);
      list.push({ name: l.name, kind: l.opened === false ? 2 : 1, layer: l });
    } else {
      list.push({ name: l.name, kind: 0, layer: l });
    }
  }
  return list;
}

function write(name, psd) {
  fs.writeFileSync(path.join(out, name + '.psd'), writePsdBuffer(psd, { noBackground: true }));
  const lines = [];
  flatten(psd.children, []).forEach((r, i) => {
    const l = r.layer;
    const img = l.imageData;
    const w = img ? img.width : 0, h = img ? img.height : 0;
    const m = l.mask;
    const mw = m ? m.right - m.left : 0, mh = m ? m.bottom - m.top : 0;
    const opacity = Math.round((l.opacity === undefined ? 1 : l.opacity) * 255);
    const key = keys[l.blendMode || (r.kind === 1 || r.kind === 2 ? 'pass through' : 'normal')];
    lines.push([r.kind, l.hidden ? 1 : 0, opacity, l.clipping ? 1 : 0, key.replace(' ', '_'),
                img ? l.left : 0, img ? l.top : 0, w, h,
                m ? m.left : 0, m ? m.top : 0, mw, mh, m ? m.defaultColor : 0, r.name].join(' '));
    if (img) fs.writeFileSync(path.join(out, `${name}.${i}.rgba`), Buffer.from(img.data.buffer));
    if (m) {
      const bytes = Buffer.alloc(mw * mh);
      for (let p = 0; p < mw * mh; p++) bytes[p] = m.imageData.data[p * 4];
      fs.writeFileSync(path.join(out, `${name}.${i}.mask`), bytes);
    }
  });
  fs.writeFileSync(path.join(out, name + '.txt'), lines.join('\n') + '\n');
}

const W = 96, H = 80;
const soft = (cx, cy, r, c) => (x, y) => {
  const d = Math.hypot(x - cx, y - cy);
  const a = d >= r ? 0 : Math.round(255 * Math.min(1, (r - d) / 8));
  return [c[0], c[1], c[2], a];
};

write('layers', {
  width: W,
  height: H,
  imageData: image(W, H, () => [255, 255, 255, 255]),
  children: [
    layer('bottom', 0, 0, W, H, (x, y) => [x * 2, y * 3, (x + y) & 255, 255]),
    layer('half', 10, 5, 60, 50, soft(30, 25, 24, [200, 40, 90]), { opacity: 0.5, blendMode: 'multiply' }),
    layer('clipped', 0, 0, 64, 64, (x, y) => [x * 4, 0, y * 4, 255], { clipping: true }),
    layer('hidden', 40, 30, 20, 20, () => [1, 2, 3, 255], { hidden: true }),
    layer('masked', 0, 0, W, H, (x, y) => [90, 160, 30, Math.round(rnd() * 255)], {
      mask: {
        left: 8, top: 70, right: 75, bottom: 80, defaultColor: 255,
        imageData: image(67, 10, (x, y) => { const v = (x * 3 + y * 20) & 255; return [v, v, v, 255]; }),
      },
    }),
    layer('off canvas', -20, -10, 50, 40, soft(25, 20, 22, [10, 220, 240])),
    layer('empty', 0, 0, 0, 0, () => [0, 0, 0, 0]),
    {
      name: 'group',
      blendMode: 'pass through',
      children: [
        layer('inner', 50, 40, 46, 40, soft(23, 20, 18, [250, 250, 0]), { blendMode: 'screen' }),
        { name: 'closed', opened: false, blendMode: 'normal', children: [
          layer('inner two', 70, 0, 26, 20, (x, y) => [x * 9, y * 12, 77, 128 + x]),
        ] },
      ],
    },
  ],
});
