import { describe, expect, it } from 'vitest';
import {
  chooseSnapIndex,
  dampDragOffset,
  initialSnapIndex,
  normaliseSnapPoints,
  releaseVelocity,
  shouldCloseOnRelease,
  smoothVelocity,
  snapIndexAfterFullScreen,
} from './floatingPanelPhysics';

const DEFAULT = [0.4, 0.7, 1];
const HEIGHT = 800;

describe('snap points', () => {
  it.each([
    { given: undefined, expected: DEFAULT },
    { given: [0.5], expected: DEFAULT },
    { given: [1.4, 0.1, 0.5, 0.5], expected: [0.18, 0.5, 1] },
  ])('normalises $given to $expected', ({ given, expected }) => {
    expect(normaliseSnapPoints(given)).toEqual(expected);
  });

  it.each([
    ['35', 0], ['40', 0], ['60', 1], ['70', 1], ['100', 2], ['anything', 2],
  ])('initial snap %s is point %i', (name, index) => {
    expect(initialSnapIndex(DEFAULT, name)).toBe(index);
  });

  it.each([
    { snaps: DEFAULT, index: 1 },
    { snaps: [0.3, 0.5, 0.9], index: 1 },
  ])('leaving full-screen lands on 0.7 or the second point ($snaps)', ({ snaps, index }) => {
    expect(snapIndexAfterFullScreen(snaps)).toBe(index);
  });
});

describe('drag', () => {
  it.each([
    { offset: -100, roomAbove: 200, roomBelow: 300, drawn: -100 },
    { offset: -200, roomAbove: 200, roomBelow: 300, drawn: -134 + (-200 + 134) * 0.32 },
    { offset: 500, roomAbove: 200, roomBelow: 300, drawn: 500 },
    { offset: 620, roomAbove: 200, roomBelow: 300, drawn: 520 + 100 * 0.48 },
  ])('damps a finger offset of $offset px to $drawn', ({ offset, roomAbove, roomBelow, drawn }) => {
    expect(dampDragOffset(offset, roomAbove, roomBelow)).toBeCloseTo(drawn);
  });

  it.each([
    { previous: 0, distance: 10, ms: 10, expected: 0.75 },
    { previous: 1, distance: 1, ms: 10, expected: 0.25 },
    { previous: 2, distance: -20, ms: 10, expected: 0.5 - 1.5 },
  ])('smooths velocity: $previous then $distance px in $ms ms → $expected', ({ previous, distance, ms, expected }) => {
    expect(smoothVelocity(previous, distance, ms)).toBeCloseTo(expected);
  });

  it.each([
    { rested: 90, expected: 2 },
    { rested: 91, expected: 0 },
  ])('a finger that rested $rested ms releases at $expected px/ms', ({ rested, expected }) => {
    expect(releaseVelocity(2, rested)).toBe(expected);
  });
});

describe('release', () => {
  const release = (currentIndex: number, travelPx: number, velocity: number, snaps = DEFAULT) => ({
    snaps,
    currentIndex,
    travelPx,
    velocity,
    availableHeightPx: HEIGHT,
  });

  it.each([
    { name: '120 px beyond the lowest snap, slowly', at: release(0, 120, 0), closes: true },
    { name: '100 px beyond the lowest snap, slowly', at: release(0, 100, 0), closes: false },
    { name: 'from 0.7, 120 px beyond the lowest', at: release(1, 240 + 120, 0), closes: true },
    { name: 'a fast downward flick over most of the way', at: release(1, 150, 1.3), closes: true },
    { name: 'a fast flick that travels too little', at: release(1, 80, 2), closes: false },
    { name: 'a fast flick over less than 0.58 of the way', at: release(1, 130, 1.3), closes: false },
    { name: 'a long but slow pull from 0.7', at: release(1, 200, 1.0), closes: false },
  ])('$name: closes $closes', ({ at, closes }) => {
    expect(shouldCloseOnRelease(at)).toBe(closes);
  });

  it.each([
    { name: 'a quick upward flick from 0.4 goes to 0.7', at: release(0, -30, -0.5), index: 1 },
    { name: 'a small slow drag stays', at: release(1, 10, 0), index: 1 },
    { name: 'a long upward drag from 0.4 reaches 1.0', at: release(0, -470, 0), index: 2 },
    { name: 'the projection carries a fast drag further', at: release(2, 100, 2), index: 0 },
    { name: 'a downward flick goes at least one point down', at: release(2, 30, 0.1), index: 1 },
    { name: 'an upward flick at the top stays at the top', at: release(2, -40, -1), index: 2 },
  ])('$name', ({ at, index }) => {
    expect(chooseSnapIndex(at)).toBe(index);
  });
});
