import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { repoRoot } from './harness.mjs';

export { repoRoot };

/** The interface build the suite serves (CREWDESK_WEB_DIR overrides it for private builds). */
export function webDir(): string {
  const dir = path.resolve(repoRoot, process.env.CREWDESK_WEB_DIR ?? 'build/web');
  if (!existsSync(path.join(dir, 'index.html'))) {
    throw new Error(`no interface build in ${dir}: run "make build" (or "npx vite build") first`);
  }
  return dir;
}

/** Where screenshots go, for a person to look at. */
export async function screenshotPath(name: string): Promise<string> {
  const dir = path.join(repoRoot, 'build', 'e2e-screenshots');
  await mkdir(dir, { recursive: true });
  return path.join(dir, `${name}.png`);
}
