// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { safeStorage } from './safeStorage';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

const refuse = () => {
  throw new DOMException('denied', 'SecurityError');
};

describe('safeStorage', () => {
  it('reads, writes and removes through local storage, without leaving the probe behind', () => {
    safeStorage.write('k', 'v');
    expect(safeStorage.read('k')).toBe('v');
    expect(safeStorage.usable()).toBe(true);
    expect(localStorage.getItem('__nv_storage_probe__')).toBeNull();
    safeStorage.remove('k');
    expect(safeStorage.read('k')).toBeNull();
  });

  it.each([
    { name: 'every call throws', spoil: () => ['getItem', 'setItem', 'removeItem'].forEach((m) => vi.spyOn(Storage.prototype, m as 'getItem').mockImplementation(refuse)) },
    { name: 'the storage object itself is off limits', spoil: () => vi.spyOn(window, 'localStorage', 'get').mockImplementation(refuse) },
  ])('never throws when $name', ({ spoil }) => {
    spoil();
    expect(safeStorage.read('k')).toBeNull();
    expect(() => safeStorage.write('k', 'v')).not.toThrow();
    expect(() => safeStorage.remove('k')).not.toThrow();
    expect(safeStorage.usable()).toBe(false);
  });
});
