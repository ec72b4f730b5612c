import { beforeEach, describe, expect, it, vi } from 'vitest';
import { appInitStore } from '../../../store/appInitStore';
import { getUserId } from '../../../store/userStore';
import { runSessionLogout } from './sessionLogout';
import { tokenManager } from './tokenManager';
import { registerUserBoundReset } from '../../../store/userBoundResets';

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

describe('session logout', () => {
  it('forgets the tokens, resets every registered store and returns to the gate', () => {
    const reset = vi.fn();
    const failing = vi.fn(() => {
      throw new Error('broken reset');
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const stops = [registerUserBoundReset('test:failing', failing), registerUserBoundReset('test:store', reset)];
    tokenManager.setTokens('header.eyJ1c2VyX2lkIjo3fQ.sig', 'refresh-1', 3600);
    expect(getUserId()).toBe('7');
    appInitStore.getState().setRenderMode('app');

    runSessionLogout();

    expect([tokenManager.getAccessToken(), tokenManager.getRefreshToken(), getUserId()]).toEqual([null, null, '']);
    expect(reset).toHaveBeenCalledTimes(1);
    expect(appInitStore.getState().renderMode).toBe('login');
    stops.forEach((stop) => stop());
  });

  it('leaves the version animation running', () => {
    appInitStore.getState().setRenderMode('playback');
    runSessionLogout();
    expect(appInitStore.getState().renderMode).toBe('playback');
  });
});
