import type { LocaleTree } from '../../localeTypes';

/** Japanese texts of the chart pinboard and its navigation button. */
const jaJPPinboard = {
  nav: {
    openPinboard: 'ピンボードを開く',
  },
  pinboard: {
    title: 'チャートピンボード',
    tooltip: 'ピンボード',
    close: 'ピンボードを閉じる',
    search: 'ピン留めしたチャートを検索',
    loading: 'ピンボードを読み込み中',
    fetchFailed: 'ピンボードを読み込めませんでした',
    empty: 'ピン留めしたチャートはまだありません。空港のチャートタブや方式の推奨からピン留めできます。',
    unpin: 'ピン留めを解除',
  },
} satisfies LocaleTree;

export default jaJPPinboard;
