import type { LocaleTree } from '../../localeTypes';

/** 航图查看器的中文文本。 */
const zhCNChartViewer = {
  chartViewer: {
    title: '航图查看器',
    close: '关闭',
    loading: '正在加载航图',
    preparing: '正在准备',
    errors: {
      imageLoading: '正在加载图像',
      imageLoad: '航图图像加载失败',
      pdfDownload: 'PDF 下载失败',
      pdfLoad: 'PDF 加载失败',
      pdfLoading: '正在加载 PDF',
    },
    toolbar: {
      label: '航图工具',
      zoomIn: '放大',
      zoomOut: '缩小',
      rotate: '旋转 90°',
      fitWidth: '适合宽度',
      fitHeight: '适合高度',
      contain: '完整显示',
      cover: '填满视图',
      resetView: '重置视图',
      mapPreview: '在地图上预览航图',
      draw: '标注',
      drawOff: '关闭标注',
      erase: '橡皮擦',
      eraseOff: '关闭橡皮擦',
      undo: '撤销笔画',
      clear: '清除全部标注',
      settings: '标注设置',
      eraseSettings: '橡皮擦设置',
      color: '颜色',
      customColor: '自定义颜色',
      thickness: '粗细',
      type: '笔型',
      pen: '钢笔',
      marker: '荧光笔',
      brush: '毛笔',
      size: '大小',
    },
    colors: {
      red: '红色',
      amber: '琥珀色',
      blue: '蓝色',
      green: '绿色',
      black: '黑色',
    },
    pdf: {
      toolbar: 'PDF 工具',
      page: '第 {{page}} 页，共 {{count}} 页',
    },
  },
} satisfies LocaleTree;

export default zhCNChartViewer;
