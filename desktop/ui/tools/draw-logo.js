// Draws the application logo (512 x 512 RGBA PNG): three rounded square
// plates stacked in perspective, white on top, light violet in the middle and
// violet at the bottom, on a transparent background.
// Usage: node tools/draw-logo.js [output.png]
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const SIZE = 512;
const SS = 4; // supersamples per axis

// Plates from bottom to top: centre y, fill, edge (the plate's visible side).
const plates = [
  { cy: 330, fill: [124, 58, 237], side: [91, 33, 182] },
  { cy: 256, fill: [196, 181, 253], side: [139, 92, 246] },
  { cy: 182, fill: [255, 255, 255], side: [203, 213, 225] },
];
const HALF = 118; // half side of the square plate before projection
const RADIUS = 34;
const THICK = 18; // plate thickness in pixels on screen

// Isometric projection: square (u, v) -> screen (x, y).
// x = (u - v) * cos30, y = (u + v) * sin30. Inverse below.
const C = Math.cos(Math.PI / 6);
const S = Math.sin(Math.PI / 6);

function insideRoundedSquare(u, v, inset = 0) {
  const qx = Math.abs(u) - (HALF - inset - RADIUS);
  const qy = Math.abs(v) - (HALF - inset - RADIUS);
  const ox = Math.max(qx, 0);
  const oy = Math.max(qy, 0);
  return Math.hypot(ox, oy) + Math.min(Math.max(qx, qy), 0) - RADIUS <= 0;
}

function plateAt(x, y, cy, inset = 0) {
  const dx = x - 256;
  const dy = y - cy;
  const a = dx / C; // u - v
  const b = dy / S; // u + v
  return insideRoundedSquare((a + b) / 2, (b - a) / 2, inset);
}

function sample(x, y) {
  // Topmost plate first; its top face, then its side band.
  for (let i = plates.length - 1; i >= 0; i--) {
    const p = plates[i];
    if (plateAt(x, y, p.cy)) {
      // A thin rim keeps the top face readable on light backgrounds.
      return plateAt(x, y, p.cy, 5) ? [...p.fill, 255] : [...p.side, 255];
    }
    for (let t = 1; t <= THICK; t += 1) {
      if (plateAt(x, y - t, p.cy)) {
        const shade = 1 - 0.25 * (t / THICK);
        return [...p.side.map((c) => Math.round(c * shade)), 255];
      }
    }
  }
  return [0, 0, 0, 0];
}

const pixels = Buffer.alloc(SIZE * SIZE * 4);
for (let y = 0; y < SIZE; y++) {
  for (let x = 0; x < SIZE; x++) {
    let r = 0,
      g = 0,
      b = 0,
      a = 0;
    for (let sy = 0; sy < SS; sy++) {
      for (let sx = 0; sx < SS; sx++) {
        const c = sample(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS);
        r += c[0] * c[3];
        g += c[1] * c[3];
        b += c[2] * c[3];
        a += c[3];
      }
    }
    const o = (y * SIZE + x) * 4;
    if (a > 0) {
      pixels[o] = Math.round(r / a);
      pixels[o + 1] = Math.round(g / a);
      pixels[o + 2] = Math.round(b / a);
    }
    pixels[o + 3] = Math.round(a / (SS * SS));
  }
}

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(SIZE, 0);
ihdr.writeUInt32BE(SIZE, 4);
ihdr[8] = 8; // bit depth
ihdr[9] = 6; // RGBA
const raw = Buffer.alloc(SIZE * (SIZE * 4 + 1));
for (let y = 0; y < SIZE; y++) {
  raw[y * (SIZE * 4 + 1)] = 0;
  pixels.copy(raw, y * (SIZE * 4 + 1) + 1, y * SIZE * 4, (y + 1) * SIZE * 4);
}
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('IDAT', deflateSync(raw, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
const out = process.argv[2] || new URL('../src/assets/app-logo.png', import.meta.url);
writeFileSync(out, png);
