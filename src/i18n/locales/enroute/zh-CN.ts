import type { LocaleTree } from '../../localeTypes';

/** 航路图的简体中文文本。 */
const zhCNEnroute = {
  enroute: {
    mapRegion: '航路图',
    mapLoadFailed: '地图加载失败，请检查网络后重试。',
    mapLoadRetry: '重试',
    mapPresets: {
      title: '地图预设',
      ifrHigh: 'IFR 高空',
      ifrLow: 'IFR 低空',
      vfrSimple: 'VFR 简洁',
      vfrDetailed: 'VFR 详细',
      world: '世界地图',
      satellite: '卫星影像',
    },
    airwayBand: {
      preset: '跟随预设',
      ifrHigh: '仅高空航路',
      ifrLow: '仅低空航路',
      all: '全部高度',
    },
    layers: {
      resetOverrides: '恢复默认',
      resetDefault: '恢复图层默认设置',
    },
    layerMenus: {
      airports: '机场',
      airspace: '空域',
      navaids: '导航台',
      airways: '航路',
      waypoints: '航点',
      geo: '地理',
      showAirports: '显示机场',
      ifr: 'IFR',
      vfr: 'VFR',
      waterAirport: '水上机场',
      selectAll: '全选',
      amm: 'AMM',
      movementArea: '机场活动区',
      controlledAirspace: '管制空域',
      restrictiveAirspace: '限制与特殊用途空域',
      firUir: 'FIR / UIR',
      vor: 'VOR',
      terminalNdb: '终端区 NDB',
      enrouteNdb: '航路 NDB',
      airwayDisplay: '显示航路',
      airwayHeight: '航路高度',
      enrouteWaypoints: '航路航点',
      terminalWaypoints: '终端区航点',
      gridMora: '网格 MORA',
      geographyBasemap: '地理底图',
      roadNetwork: '道路网',
      terrain: '地形与山脉',
      roadLabels: '道路标注',
      placeLabels: '水系 / 地名 / 兴趣点',
    },
    tools: {
      title: '工具',
      traffic: '交通',
      wxRadar: '天气雷达',
      measure: '测距',
      locate: '本机',
      atc: 'ATC',
      resetView: '重置视角',
    },
    mapTheme: {
      switchToNight: '切换到夜间地图',
      switchToDay: '切换到日间地图',
    },
    toolbar: {
      label: '地图控制',
      more: '更多',
    },
  },
} satisfies LocaleTree;

export default zhCNEnroute;
