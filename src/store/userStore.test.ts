import { beforeEach, describe, expect, it } from 'vitest';
import { clearUserId, getUserId, restoreUserIdFromAccessToken, setUserId } from './userStore';

function createJwt(claims: Record<string, unknown>): string {
  const part = (value: object) => btoa(JSON.stringify(value)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `${part({ alg: 'HS256' })}.${part(claims)}.sig`;
}

beforeEach(() => clearUserId());

describe('user store', () => {
  it.each([
    { name: 'user_id first', claims: { user_id: 7, uid: 'u', sub: 's' }, expected: '7' },
    { name: 'uid before sub', claims: { uid: ' u-1 ', sub: 's' }, expected: 'u-1' },
    { name: 'sub', claims: { sub: '42' }, expected: '42' },
    { name: 'id last', claims: { id: 9 }, expected: '9' },
  ])('takes the user id from the token: $name', ({ claims, expected }) => {
    expect(restoreUserIdFromAccessToken(createJwt(claims))).toBe(expected);
    expect(getUserId()).toBe(expected);
  });

  it.each([
    { name: 'no id claim', token: createJwt({ exp: 1 }) },
    { name: 'an object as id', token: createJwt({ user_id: { x: 1 } }) },
    { name: 'not a JWT', token: 'opaque' },
    { name: 'a payload that is not base64', token: 'a.%%%.c' },
  ])('keeps the stored id for $name', ({ token }) => {
    setUserId('kept');
    expect(restoreUserIdFromAccessToken(token)).toBe('kept');
  });

  it.each([
    [' 12 ', '12'],
    [12, '12'],
    [null, ''],
    [{ id: 1 }, ''],
  ])('stores %j as %j', (value, expected) => {
    setUserId(value);
    expect(getUserId()).toBe(expected);
  });
});
