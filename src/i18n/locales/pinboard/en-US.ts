import type { LocaleTree } from '../../localeTypes';

/** English texts of the chart pinboard and its navigation button. */
const enUSPinboard = {
  nav: {
    openPinboard: 'Open Pinboard',
  },
  pinboard: {
    title: 'Chart Pinboard',
    tooltip: 'Pinboard',
    close: 'Close Pinboard',
    search: 'Search pinned charts',
    loading: 'Loading Pinboard',
    fetchFailed: 'Failed to load Pinboard',
    empty: 'No pinned charts yet. Pin charts from the airport charts tab or procedure recommendations.',
    unpin: 'Unpin chart',
  },
} satisfies LocaleTree;

export default enUSPinboard;
