import type { LocaleTree } from '../../localeTypes';

/** チャートビューアの日本語テキスト。 */
const jaJPChartViewer = {
  chartViewer: {
    title: 'チャートビューア',
    close: '閉じる',
    loading: 'チャートを読み込み中',
    preparing: '準備中',
    errors: {
      imageLoading: '画像を読み込み中',
      imageLoad: 'チャート画像を読み込めませんでした',
      pdfDownload: 'PDF をダウンロードできませんでした',
      pdfLoad: 'PDF を読み込めませんでした',
      pdfLoading: 'PDF を読み込み中',
    },
    toolbar: {
      label: 'チャートツール',
      zoomIn: '拡大',
      zoomOut: '縮小',
      rotate: '90° 回転',
      fitWidth: '幅に合わせる',
      fitHeight: '高さに合わせる',
      contain: '全体を表示',
      cover: '画面いっぱいに表示',
      resetView: '表示をリセット',
      mapPreview: '地図上でチャートをプレビュー',
      draw: '書き込み',
      drawOff: '書き込みをオフ',
      erase: '消しゴム',
      eraseOff: '消しゴムをオフ',
      undo: '直前の線を取り消す',
      clear: 'すべての書き込みを消去',
      settings: '書き込みの設定',
      eraseSettings: '消しゴムの設定',
      color: '色',
      customColor: 'カスタムカラー',
      thickness: '太さ',
      type: '種類',
      pen: 'ペン',
      marker: 'マーカー',
      brush: '筆',
      size: 'サイズ',
    },
    colors: {
      red: '赤',
      amber: '琥珀色',
      blue: '青',
      green: '緑',
      black: '黒',
    },
    pdf: {
      toolbar: 'PDF ツール',
      page: '{{count}} ページ中 {{page}} ページ',
    },
  },
} satisfies LocaleTree;

export default jaJPChartViewer;
