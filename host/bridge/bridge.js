// The host bridge: defines window.__CREWDESK_HOST__ before any page script runs.
// The host fills in the settings below when it injects this script into an app page.
(() => {
  'use strict';

  const config = /*@@BRIDGE_CONFIG@@*/null;
  const handler = window.webkit?.messageHandlers?.[config?.handler];
  if (!config || !handler || '__CREWDESK_HOST__' in window) return;

  const send = async (message) => {
    const text = await handler.postMessage(JSON.stringify({ ...message, token: config.token }));
    return JSON.parse(text);
  };

  // id -> { onMessage, received, waiters: [{ seq, resolve }], open }
  const channels = new Map();
  let nextChannelId = 1;

  const settle = (channel) => {
    channel.waiters = channel.waiters.filter((waiter) => {
      if (channel.open && channel.received < waiter.seq) return true;
      waiter.resolve();
      return false;
    });
  };

  const pollChannel = async (id, channel) => {
    while (channel.open) {
      let reply;
      try {
        reply = await send({ kind: 'poll', channel: id });
      } catch (error) {
        console.error('[host] channel polling failed:', error);
        break;
      }
      if (!reply.ok || !channel.open) break;
      for (const payload of reply.value.messages) {
        channel.received += 1;
        try {
          channel.onMessage(payload);
        } catch (error) {
          console.error('[host] channel message handler failed:', error);
        }
      }
      settle(channel);
      if (reply.value.closed) break;
    }
    channel.open = false;
    settle(channel);
  };

  const createChannel = (onMessage) => {
    if (typeof onMessage !== 'function') throw new TypeError('createChannel expects a function');
    const id = nextChannelId++;
    const channel = { onMessage, received: 0, waiters: [], open: true };
    channels.set(id, channel);
    void pollChannel(id, channel);
    return id;
  };

  const closeChannel = (id) => {
    const channel = channels.get(id);
    if (!channel) return;
    channels.delete(id);
    channel.open = false;
    settle(channel);
    send({ kind: 'close', channel: id }).catch(() => {});
  };

  // A call that reported progress resolves only after its progress messages were delivered.
  const drained = (id, seq) => {
    const channel = channels.get(id);
    if (!channel || !channel.open || channel.received >= seq) return Promise.resolve();
    return new Promise((resolve) => channel.waiters.push({ seq, resolve }));
  };

  const invoke = async (command, args = {}) => {
    if (typeof command !== 'string') throw new TypeError('invoke expects a command name');
    const reply = await send({ kind: 'invoke', command, args: args ?? {} });
    if (typeof reply.channel === 'number') await drained(reply.channel, reply.channelSeq);
    if (!reply.ok) throw new Error(reply.error);
    return reply.value;
  };

  const host = Object.freeze({
    invoke,
    createChannel,
    closeChannel,
    version: config.version,
    platform: config.platform,
  });
  Object.defineProperty(window, '__CREWDESK_HOST__', { value: host, enumerable: true });
})();
