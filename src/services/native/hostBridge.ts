/** The script bridge the native host injects before any page script runs. */
export interface CrewDeskHostBridge {
  invoke: (command: string, args?: object) => Promise<unknown>;
  createChannel: (onMessage: (payload: unknown) => void) => number;
  closeChannel: (id: number) => void;
  readonly version: string;
  readonly platform: string;
}

declare global {
  interface Window {
    __CREWDESK_HOST__?: CrewDeskHostBridge;
  }
}

/** A failed host command; `message` is the host's own failure text. */
export class HostBridgeError extends Error {
  override readonly name = 'HostBridgeError';
  constructor(
    readonly command: string,
    message: string,
    options?: ErrorOptions,
  ) {
    super(message, options);
  }
}

/** True inside the native host. */
export function isNativeHost(): boolean {
  return typeof window !== 'undefined' && '__CREWDESK_HOST__' in window;
}

function bridge(command: string): CrewDeskHostBridge {
  const host = typeof window === 'undefined' ? undefined : window.__CREWDESK_HOST__;
  if (!host) throw new HostBridgeError(command, 'not running inside the CrewDesk host');
  return host;
}

/** Runs a host command and resolves with its JSON result. */
export async function invoke(command: string, args?: object): Promise<unknown> {
  try {
    return await bridge(command).invoke(command, args);
  } catch (error) {
    if (error instanceof HostBridgeError) throw error;
    const message = error instanceof Error ? error.message : String(error);
    throw new HostBridgeError(command, message, { cause: error });
  }
}

const OPENABLE_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

/** Opens a web, mail or telephone link with the operating system; other schemes are refused here already. */
export async function openUrl(url: string, withApp?: string): Promise<void> {
  let scheme: string;
  try {
    scheme = new URL(url).protocol;
  } catch {
    throw new HostBridgeError('opener.openUrl', `not a valid address: ${url}`);
  }
  if (!OPENABLE_SCHEMES.has(scheme)) throw new HostBridgeError('opener.openUrl', `scheme not allowed: ${scheme}`);
  await invoke('opener.openUrl', withApp === undefined ? { url } : { url, with: withApp });
}

/** A newer version offered by the update service. */
export interface UpdateInfo {
  /** Host resource handle of the pending update. */
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

/** Options of an update check. */
export interface UpdateCheckOptions {
  headers?: [string, string][];
  timeoutMs?: number;
  proxy?: string;
  target?: string;
}

/** Progress of an update download. */
export type UpdateProgressEvent =
  | { event: 'Started'; contentLength?: number }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

function optionalText(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

function parseUpdateInfo(value: unknown): UpdateInfo | null {
  if (value === null || value === undefined) return null;
  const record = value as Partial<Record<keyof UpdateInfo, unknown>>;
  if (typeof record.rid !== 'number' || typeof record.version !== 'string' || typeof record.currentVersion !== 'string') {
    throw new HostBridgeError('update.check', 'malformed update record from the host');
  }
  return {
    rid: record.rid,
    currentVersion: record.currentVersion,
    version: record.version,
    date: optionalText(record.date),
    body: optionalText(record.body),
    rawJson: record.rawJson ?? null,
  };
}

/** Asks the host's update service for a newer version; null when there is none. */
export async function checkForUpdate(options: UpdateCheckOptions = {}): Promise<UpdateInfo | null> {
  return parseUpdateInfo(await invoke('update.check', options));
}

function isProgressEvent(payload: unknown): payload is UpdateProgressEvent {
  const event = (payload as { event?: unknown } | null)?.event;
  return event === 'Started' || event === 'Progress' || event === 'Finished';
}

/** Downloads and installs a found update; the new version runs at the next start. */
export async function downloadAndInstallUpdate(
  update: Pick<UpdateInfo, 'rid'>,
  onProgress?: (event: UpdateProgressEvent) => void,
): Promise<void> {
  if (!onProgress) {
    await invoke('update.downloadAndInstall', { rid: update.rid });
    return;
  }
  const host = bridge('update.downloadAndInstall');
  const channel = host.createChannel((payload) => {
    if (isProgressEvent(payload)) onProgress(payload);
  });
  try {
    await invoke('update.downloadAndInstall', { rid: update.rid, channel });
  } finally {
    host.closeChannel(channel);
  }
}

/** Releases a host resource handle; failures are ignored (the host frees it on exit anyway). */
export async function closeResource(rid: number): Promise<void> {
  try {
    await invoke('resources.close', { rid });
  } catch {
    // Nothing left to release.
  }
}
