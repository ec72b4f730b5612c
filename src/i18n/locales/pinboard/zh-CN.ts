import type { LocaleTree } from '../../localeTypes';

/** Simplified Chinese texts of the chart pinboard and its navigation button. */
const zhCNPinboard = {
  nav: {
    openPinboard: '打开航图钉板',
  },
  pinboard: {
    title: '航图钉板',
    tooltip: '钉板',
    close: '关闭钉板',
    search: '搜索已钉选的航图',
    loading: '正在加载钉板',
    fetchFailed: '钉板加载失败',
    empty: '还没有钉选的航图。可在机场的航图标签页或程序推荐中钉选航图。',
    unpin: '取消钉选',
  },
} satisfies LocaleTree;

export default zhCNPinboard;
