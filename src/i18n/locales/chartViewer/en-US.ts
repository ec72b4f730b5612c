import type { LocaleTree } from '../../localeTypes';

/** English texts of the chart viewer. */
const enUSChartViewer = {
  chartViewer: {
    title: 'Chart viewer',
    close: 'Close',
    loading: 'Loading chart',
    preparing: 'Preparing',
    errors: {
      imageLoading: 'Loading image',
      imageLoad: 'Failed to load chart image',
      pdfDownload: 'PDF download failed',
      pdfLoad: 'PDF load failed',
      pdfLoading: 'Loading PDF',
    },
    toolbar: {
      label: 'Chart tools',
      zoomIn: 'Zoom in',
      zoomOut: 'Zoom out',
      rotate: 'Rotate 90°',
      fitWidth: 'Fit width',
      fitHeight: 'Fit height',
      contain: 'Fit inside',
      cover: 'Fill viewport',
      resetView: 'Reset view',
      mapPreview: 'Preview chart on map',
      draw: 'Draw',
      drawOff: 'Disable draw',
      erase: 'Eraser',
      eraseOff: 'Disable eraser',
      undo: 'Undo stroke',
      clear: 'Clear all marks',
      settings: 'Mark settings',
      eraseSettings: 'Eraser settings',
      color: 'Color',
      customColor: 'Custom color',
      thickness: 'Thickness',
      type: 'Type',
      pen: 'Pen',
      marker: 'Marker',
      brush: 'Brush',
      size: 'Size',
    },
    colors: {
      red: 'Red',
      amber: 'Amber',
      blue: 'Blue',
      green: 'Green',
      black: 'Black',
    },
    pdf: {
      toolbar: 'PDF tools',
      page: 'Page {{page}} of {{count}}',
    },
  },
} satisfies LocaleTree;

export default enUSChartViewer;
