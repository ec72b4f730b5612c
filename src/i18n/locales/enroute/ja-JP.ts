import type { LocaleTree } from '../../localeTypes';

/** エンルートマップの日本語テキスト。 */
const jaJPEnroute = {
  enroute: {
    mapRegion: 'エンルートマップ',
    mapLoadFailed: '地図を読み込めませんでした。ネットワークを確認して、もう一度お試しください。',
    mapLoadRetry: '再試行',
    mapPresets: {
      title: 'マッププリセット',
      ifrHigh: 'IFR 高高度',
      ifrLow: 'IFR 低高度',
      vfrSimple: 'VFR シンプル',
      vfrDetailed: 'VFR 詳細',
      world: '世界地図',
      satellite: '衛星画像',
    },
    airwayBand: {
      preset: 'プリセットに従う',
      ifrHigh: '高高度 IFR のみ',
      ifrLow: '低高度 IFR のみ',
      all: 'すべての高度',
    },
    layers: {
      resetOverrides: '既定に戻す',
      resetDefault: 'レイヤーを既定に戻す',
    },
    layerMenus: {
      airports: '空港',
      airspace: '空域',
      navaids: '航法施設',
      airways: '航空路',
      waypoints: 'ウェイポイント',
      geo: '地理',
      showAirports: '空港を表示',
      ifr: 'IFR',
      vfr: 'VFR',
      waterAirport: '水上飛行場',
      selectAll: 'すべて選択',
      amm: 'AMM',
      movementArea: '移動区域',
      controlledAirspace: '管制空域',
      restrictiveAirspace: '制限・特別使用空域',
      firUir: 'FIR / UIR',
      vor: 'VOR',
      terminalNdb: 'ターミナル NDB',
      enrouteNdb: 'エンルート NDB',
      airwayDisplay: '航空路を表示',
      airwayHeight: '航空路の高度',
      enrouteWaypoints: 'エンルートのウェイポイント',
      terminalWaypoints: 'ターミナルのウェイポイント',
      gridMora: 'グリッド MORA',
      geographyBasemap: '地理ベースマップ',
      roadNetwork: '道路網',
      terrain: '地形・山岳',
      roadLabels: '道路ラベル',
      placeLabels: '水域・地名・POI',
    },
    tools: {
      title: 'ツール',
      traffic: 'トラフィック',
      wxRadar: '気象レーダー',
      measure: '計測',
      locate: '自機',
      atc: 'ATC',
      resetView: '表示をリセット',
    },
    mapTheme: {
      switchToNight: '夜間マップに切り替え',
      switchToDay: '昼間マップに切り替え',
    },
    toolbar: {
      label: 'マップ操作',
      more: 'その他',
    },
  },
} satisfies LocaleTree;

export default jaJPEnroute;
