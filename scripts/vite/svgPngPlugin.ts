import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Plugin } from 'vite';

const run = promisify(execFile);

/** Renders an SVG at its own width and height to PNG with Debian's rsvg-convert (librsvg2-bin). */
async function renderPng(file: string): Promise<Buffer> {
  try {
    const { stdout } = await run('rsvg-convert', ['--format', 'png', file], { encoding: 'buffer', maxBuffer: 16 * 1024 * 1024 });
    return stdout;
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    throw new Error(`rendering ${file} to PNG failed (is librsvg2-bin installed? run scripts/bootstrap): ${reason}`, { cause: error });
  }
}

/**
 * `import url from './icon.svg?png'` gives the URL of the SVG rendered to PNG: in the build a
 * file under assets/map/ named by its content hash, otherwise an inline data URL.
 */
export function svgPngPlugin(): Plugin {
  let building = false;
  return {
    name: 'crewdesk-svg-png',
    enforce: 'pre',
    configResolved(config) {
      building = config.command === 'build';
    },
    async load(id) {
      const [file, query] = id.split('?', 2);
      if (query !== 'png' || !file?.endsWith('.svg')) return null;
      this.addWatchFile(file);
      const png = await renderPng(file);
      if (!building) return `export default ${JSON.stringify(`data:image/png;base64,${png.toString('base64')}`)};`;
      const hash = createHash('sha256').update(png).digest('hex').slice(0, 10);
      const fileName = `assets/map/${path.basename(file, '.svg')}-${hash}.png`;
      this.emitFile({ type: 'asset', fileName, source: png });
      return `export default ${JSON.stringify(`/${fileName}`)};`;
    },
  };
}
