// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { checkForUpdate, downloadAndInstallUpdate, HostBridgeError, isNativeHost, openUrl, type CrewDeskHostBridge } from './hostBridge';

function createHost(answer: (command: string, args?: object) => Promise<unknown>) {
  const channels = new Map<number, (payload: unknown) => void>();
  const host: CrewDeskHostBridge = {
    invoke: vi.fn(answer),
    createChannel: (onMessage) => {
      channels.set(channels.size + 1, onMessage);
      return channels.size;
    },
    closeChannel: vi.fn((id: number) => channels.delete(id)),
    version: '1.7.2',
    platform: 'linux',
  };
  window.__CREWDESK_HOST__ = host;
  return { host, channels };
}

afterEach(() => {
  delete window.__CREWDESK_HOST__;
});

describe('host bridge', () => {
  it('detects the host by its bridge object', () => {
    expect(isNativeHost()).toBe(false);
    createHost(() => Promise.resolve(null));
    expect(isNativeHost()).toBe(true);
  });

  it.each(['javascript:alert(1)', 'file:///etc/passwd', 'crewdesk://localhost/x', 'not a url'])(
    'refuses to open %s without asking the host',
    async (url) => {
      const { host } = createHost(() => Promise.resolve(null));
      await expect(openUrl(url)).rejects.toBeInstanceOf(HostBridgeError);
      expect(host.invoke).not.toHaveBeenCalled();
    },
  );

  it('passes the host failure text through as the error message', async () => {
    // The host bridge rejects with the plain text of the failure; this reproduces it.
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    createHost(() => Promise.reject('endpoint returned 500'));
    await expect(checkForUpdate()).rejects.toThrow('endpoint returned 500');
  });

  it('rejects a malformed update record', async () => {
    createHost(() => Promise.resolve({ version: 5 }));
    await expect(checkForUpdate()).rejects.toThrow('malformed update record');
  });

  it('delivers progress on a channel and closes it afterwards', async () => {
    const { host, channels } = createHost((_command, args) => {
      const channel = (args as { channel: number }).channel;
      channels.get(channel)?.({ event: 'Started', contentLength: 10 });
      channels.get(channel)?.({ event: 'Progress', chunkLength: 10 });
      channels.get(channel)?.({ event: 'Finished' });
      return Promise.resolve(null);
    });
    const events: string[] = [];
    await downloadAndInstallUpdate({ rid: 3 }, (event) => events.push(event.event));
    expect(events).toEqual(['Started', 'Progress', 'Finished']);
    expect(host.closeChannel).toHaveBeenCalledWith(1);
  });
});
