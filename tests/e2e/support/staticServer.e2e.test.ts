import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { resolveStaticFile } from './staticServer';

let root: string;

/** A tiny build tree: index, a page, a folder with its own index, an asset. */
async function createTree(): Promise<string> {
  const dir = await mkdtemp(path.join(tmpdir(), 'nv-static-'));
  await mkdir(path.join(dir, 'docs'));
  await mkdir(path.join(dir, 'assets'));
  await Promise.all([
    writeFile(path.join(dir, 'index.html'), 'root'),
    writeFile(path.join(dir, 'admin.html'), 'admin'),
    writeFile(path.join(dir, 'docs', 'index.html'), 'docs'),
    writeFile(path.join(dir, 'assets', 'app 1.js'), 'js'),
  ]);
  return dir;
}

beforeAll(async () => {
  root = await createTree();
});
afterAll(async () => {
  await rm(root, { recursive: true, force: true });
});

describe('static server fallback chain', () => {
  it.each([
    ['/assets/app%201.js', 'assets/app 1.js'],
    ['/admin', 'admin.html'],
    ['/docs', 'docs/index.html'],
    ['/docs/', 'docs/index.html'],
    ['/airports/ZSAM', 'index.html'],
    ['/', 'index.html'],
    ['/../../etc/passwd', 'index.html'],
    ['/%2e%2e/%2e%2e/etc/passwd', 'index.html'],
  ])('%s → %s', async (request, file) => {
    await expect(resolveStaticFile(root, request)).resolves.toBe(path.join(root, file));
  });

  it.each(['/%E0%A4%A', '/a%00b'])('refuses %s', async (request) => {
    await expect(resolveStaticFile(root, request)).resolves.toBeNull();
  });
});
