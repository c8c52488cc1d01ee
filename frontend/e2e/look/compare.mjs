// Compares two folders of screenshots written by look.mjs, pixel by pixel with no tolerance, and
// prints each shot that differs; with a diff folder it also writes a picture of where. Exits 1
// when any shot differs or is missing from either side.
//
//   node e2e/look/compare.mjs <before folder> <after folder> [diff folder]
import { mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";

async function shots(folder) {
  const entries = await readdir(folder, { recursive: true });
  return entries.filter((name) => name.endsWith(".png")).sort();
}

/** { name, pixels, differing } for one shot; `differing` is -1 when the sizes differ. */
async function compareShot(before, after, name, diffFolder) {
  const [a, b] = await Promise.all([before, after].map(async (folder) => PNG.sync.read(await readFile(path.join(folder, name)))));
  if (a.width !== b.width || a.height !== b.height) return { name, pixels: a.width * a.height, differing: -1 };
  const diff = diffFolder ? new PNG({ width: a.width, height: a.height }) : undefined;
  const differing = pixelmatch(a.data, b.data, diff?.data, a.width, a.height, { threshold: 0, includeAA: true });
  if (diff && differing > 0) {
    const target = path.join(diffFolder, name);
    await mkdir(path.dirname(target), { recursive: true });
    await writeFile(target, PNG.sync.write(diff));
  }
  return { name, pixels: a.width * a.height, differing };
}

const [before, after, diffFolder] = process.argv.slice(2);
if (!before || !after) throw new Error("usage: node e2e/look/compare.mjs <before folder> <after folder> [diff folder]");
const [beforeShots, afterShots] = await Promise.all([shots(before), shots(after)]);
const missing = [
  ...beforeShots.filter((name) => !afterShots.includes(name)).map((name) => `${name}: only before`),
  ...afterShots.filter((name) => !beforeShots.includes(name)).map((name) => `${name}: only after`),
];
const results = [];
for (const name of beforeShots.filter((shot) => afterShots.includes(shot))) {
  results.push(await compareShot(before, after, name, diffFolder));
}
const changed = results.filter((result) => result.differing !== 0);
for (const line of missing) console.log(line);
for (const { name, pixels, differing } of changed) {
  console.log(differing < 0 ? `${name}: size differs` : `${name}: ${differing} of ${pixels} pixels differ`);
}
const total = results.reduce((sum, result) => sum + result.pixels, 0);
const totalDiffering = changed.reduce((sum, result) => sum + Math.max(result.differing, 0), 0);
console.log(`${results.length} shots compared, ${changed.length} differ, ${totalDiffering} of ${total} pixels differ`);
process.exitCode = missing.length || changed.length ? 1 : 0;
