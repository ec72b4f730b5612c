import { describe, expect, it } from 'vitest';
import { formatDateTime, isPast, jwtExpiryText, shortenToken } from './adminFormat';
import { createJwt } from './test/jwt';


describe('provider token texts', () => {
  it.each([
    ['short', 'abc', 'abc'],
    ['exactly 20 characters stays whole', 'a'.repeat(20), 'a'.repeat(20)],
    ['21 characters: head, ellipsis, tail', 'ABCDEFGHIJKLmnopqXYZ123', 'ABCDEFGHIJKL…XYZ123'],
  ])('shortens a token (%s)', (_, token, shown) => {
    expect(shortenToken(token)).toBe(shown);
  });

  it.each([
    // Single digits in every field show a missing pad.
    ['a JWT with a numeric exp', createJwt({ sub: 'u', exp: 1804136767 }), '2027-03-04T05:06:07Z'],
    ['an early time is padded', createJwt({ exp: 1_000_000 }), '1970-01-12T13:46:40Z'],
    ['a JWT without exp', createJwt({ sub: 'u' }), null],
    ['an exp that is text', createJwt({ exp: '1798228805' }), null],
    ['not a JWT', 'opaque-provider-token', null],
    ['a payload that is not JSON', 'aGVhZA.bm90IGpzb24.c2ln', null],
  ])('reads the expiry of %s', (_, token, expiry) => {
    expect(jwtExpiryText(token)).toBe(expiry);
  });

  it.each([
    ['2026-12-21T20:05:09Z', '2026-12-21 20:05'],
    ['2026-12-21 20:05:09', '2026-12-21 20:05'],
    ['2026-12-21', '2026-12-21'],
    ['', '—'],
  ])('shows %j as %j', (text, shown) => {
    expect(formatDateTime(text)).toBe(shown);
  });

  it('counts only a readable time that has passed as expired', () => {
    const now = Date.parse('2026-12-21T20:00:00Z');
    expect([isPast('2026-12-21T19:59:59Z', now), isPast('2026-12-21T20:00:01Z', now), isPast('soon', now)]).toEqual([true, false, false]);
  });
});
