import type { LocaleTree } from '../localeTypes';

/** English texts added on top of the base table. */
const enUSExt = {
  app: {
    release: {
      notes: {
        v1_7_2: {
          highlights: [
            'A new start-up screen that shows what the app is doing while it loads',
            'Every interface text reviewed in Simplified Chinese, English and Japanese',
            'Clearer guidance when the browser or device lacks a feature CrewDesk needs',
          ],
        },
      },
    },
  },
} satisfies LocaleTree;

export default enUSExt;
