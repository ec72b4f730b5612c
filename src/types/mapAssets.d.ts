/** An SVG rendered to PNG by the build (scripts/vite/svgPngPlugin.ts): its URL. */
declare module '*.svg?png' {
  const url: string;
  export default url;
}
