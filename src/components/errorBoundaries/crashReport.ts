/** What the crash page reports about a failure. */
export interface CrashDetails {
  time: Date;
  error: unknown;
  /** The nested views the failure happened in, as the view library reports them. */
  componentStack?: string | null;
}

function describe(error: unknown): { name: string; message: string; stack: string | null } {
  if (error instanceof Error) return { name: error.name, message: error.message, stack: error.stack ?? null };
  return { name: typeof error, message: String(error), stack: null };
}

/** The plain-text report block of the crash page. */
export function buildCrashReport({ time, error, componentStack }: CrashDetails): string {
  const { name, message, stack } = describe(error);
  const lines = [`Time: ${time.toISOString()}`, '', `Error Name: ${name}`, `Error Message: ${message}`];
  if (stack) lines.push('', '--- Stack Trace ---', stack);
  const views = componentStack?.trim();
  if (views) lines.push('', '--- Component Stack ---', views);
  return lines.join('\n');
}
