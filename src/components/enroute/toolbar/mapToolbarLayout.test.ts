import { describe, expect, it } from 'vitest';
import { toolbarFrame, toolbarLayoutFor } from './mapToolbarLayout';

describe('map toolbar layout', () => {
  it.each([
    [1200, 'full'],
    [980, 'full'],
    [979, 'compact'],
    [761, 'compact'],
    [760, 'icon'],
    [400, 'icon'],
  ])('%i px available gives the %s layout', (width, layout) => {
    expect(toolbarLayoutFor(width)).toBe(layout);
  });

  it('keeps 20 px beside the panel column and caps the width by layout', () => {
    expect(toolbarFrame(1920, 48, true)).toEqual({ layout: 'full', left: 68, roomWidth: 1832, maxWidth: 1200 });
    expect(toolbarFrame(1280, 408, true)).toEqual({ layout: 'compact', left: 428, roomWidth: 832, maxWidth: 832 });
    expect(toolbarFrame(1024, 408, true)).toMatchObject({ layout: 'icon', roomWidth: 576 });
  });
});
