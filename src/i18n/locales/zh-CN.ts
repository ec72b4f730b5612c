import type { LocaleTree } from '../localeTypes';

/** 简体中文文本（默认语言）。 */
const zhCN = {
  common: {
    loading: '加载中…',
  },
  compatibility: {
    title: '当前运行环境不受支持',
    subtitle: 'CrewDesk 所需的部分浏览器功能缺失或已被关闭。请更新浏览器或操作系统后重新检测。',
    retry: '重新检测',
    check: {
      browser: '浏览器内核',
      webgl2: 'WebGL 2 图形',
      features: '核心 Web 功能',
      modules: 'WebAssembly 模块',
      network: '网络连接',
      unknown: '环境检测',
    },
    detail: {
      ie11: '不支持 Internet Explorer 11，请改用 Chrome、Edge、Firefox 或 Safari 等新版浏览器。',
      webgl2Unsupported: '此设备或浏览器无法创建地图所需的 WebGL 2 上下文。请开启硬件加速，或更新显卡驱动。',
      webgl2Error: '检测 WebGL 2 时，图形系统报告了错误。',
      featuresMissing: '缺少以下功能：{{missing}}',
      modulesUnsupported: '此浏览器无法运行 WebAssembly，登录和航路计算都依赖这项功能。',
      modulesCompile: 'WebAssembly 模块无法编译或启动，可能被安全策略或浏览器扩展拦截。',
      networkTimeout: '连通性检测未能及时响应。网络恢复之前，部分数据可能无法加载。',
      checkError: '检测过程中出现意外错误。',
    },
  },
  errors: {
    bsodTitle: 'CrewDesk 遇到问题，这部分界面需要重新启动。',
    bsodSubtitle: '我们已将错误信息整理在下方。重新加载页面通常即可恢复。',
    bsodInfoHeader: '错误详情',
    bsodReloadPre: '按',
    bsodReloadOr: '键，或',
    bsodReloadButton: '重新加载页面',
    offlineNotice: '网络已断开。连接恢复后，CrewDesk 会自动继续。',
  },
  nav: {
    airports: '机场',
    search: '搜索',
    dispatch: '签派',
    airportOps: '机场运行',
    traffic: '交通',
    ownship: '本机',
    personal: '我的',
    settings: '设置',
  },
  login: {
    unavailable: '当前版本暂未开放登录功能。',
  },
} satisfies LocaleTree;

export default zhCN;
