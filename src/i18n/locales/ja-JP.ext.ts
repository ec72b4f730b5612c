import type { LocaleTree } from '../localeTypes';

/** 基本テーブルに追加する日本語のテキスト。 */
const jaJPExt = {
  app: {
    release: {
      notes: {
        v1_7_2: {
          highlights: [
            '読み込みの進み具合がひと目でわかる、新しい起動画面',
            '簡体字中国語・英語・日本語のすべての画面テキストを見直し',
            'ブラウザーや端末に必要な機能がない場合の案内をよりわかりやすく',
          ],
        },
      },
    },
  },
} satisfies LocaleTree;

export default jaJPExt;
