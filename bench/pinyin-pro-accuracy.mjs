// The npm package pinyin-pro on the reading corpus, scored the way
// vexlora-bench-reading-accuracy scores Vexlora, for a side-by-side figure.
//   node bench/pinyin-pro-accuracy.mjs FILE...
// Fetches the pinned version with `npm pack` into a temporary folder.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const PACKAGE = 'pinyin-pro@3.29.5';
const work = mkdtempSync(join(tmpdir(), 'pinyin-pro-'));
try {
  execFileSync('npm', ['pack', PACKAGE, '--silent'], { cwd: work, stdio: ['ignore', 'pipe', 'inherit'] });
  const tarball = execFileSync('sh', ['-c', 'ls *.tgz'], { cwd: work }).toString().trim();
  execFileSync('tar', ['xzf', tarball], { cwd: work });
  const { pinyin } = await import(pathToFileURL(join(work, 'package', 'dist', 'esm', 'index.mjs')).href);

  let right = 0;
  let total = 0;
  for (const file of process.argv.slice(2)) {
    let fileRight = 0;
    let fileTotal = 0;
    for (const line of readFileSync(file, 'utf8').split('\n')) {
      if (!line || line.startsWith('#')) continue;
      const [sentence, items] = line.split('\t');
      const chars = [...sentence];
      // One reading per character: pinyin with tone digits (5 for the neutral
      // tone, ü as v) for Chinese, the character itself for anything else.
      const readings = pinyin(sentence, { type: 'all', toneType: 'num', v: true }).map((r) =>
        r.isZh ? r.pinyin.replace(/0$/, '5').replace(/^([a-z]+)$/, '$15') : r.origin);
      let from = 0;
      for (const item of items.split(';').map((s) => s.trim()).filter(Boolean)) {
        const equals = item.indexOf('=');
        const text = [...item.slice(0, equals)];
        const expected = item.slice(equals + 1).trim();
        let at = -1;
        for (let i = from; i + text.length <= chars.length; ++i) {
          if (text.every((c, k) => chars[i + k] === c)) { at = i; break; }
        }
        const actual = at < 0 ? '' : readings.slice(at, at + text.length).join(' ');
        ++fileTotal;
        if (actual === expected) ++fileRight;
        if (at >= 0) from = at + 1;
      }
    }
    console.log(`${file.padEnd(40)} ${String(fileRight).padStart(4)}/${String(fileTotal).padEnd(4)} ${(100 * fileRight / fileTotal).toFixed(2).padStart(6)}%`);
    right += fileRight;
    total += fileTotal;
  }
  console.log(`${'all'.padEnd(40)} ${String(right).padStart(4)}/${String(total).padEnd(4)} ${(100 * right / total).toFixed(2).padStart(6)}%`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
