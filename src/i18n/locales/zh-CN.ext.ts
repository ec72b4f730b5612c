import type { LocaleTree } from '../localeTypes';

/** 在基础文本之上补充的简体中文文本。 */
const zhCNExt = {
  app: {
    release: {
      notes: {
        v1_7_2: {
          highlights: [
            '全新的启动画面，加载过程一目了然',
            '简体中文、英文和日文的界面文本全面校订',
            '浏览器或设备缺少必要功能时，给出更清晰的提示',
          ],
        },
      },
    },
  },
} satisfies LocaleTree;

export default zhCNExt;
