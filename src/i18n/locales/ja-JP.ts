import type { LocaleTree } from '../localeTypes';

/** 日本語のテキスト。 */
const jaJP = {
  common: {
    loading: '読み込み中…',
  },
  compatibility: {
    title: 'この環境には対応していません',
    subtitle:
      'CrewDesk の動作に必要なブラウザー機能の一部が、見つからないか無効になっています。ブラウザーまたはシステムを更新してから、もう一度チェックしてください。',
    retry: 'もう一度チェック',
    check: {
      browser: 'ブラウザーエンジン',
      webgl2: 'WebGL 2 グラフィックス',
      features: '基本的な Web 機能',
      modules: 'WebAssembly モジュール',
      network: 'ネットワーク接続',
      unknown: '環境チェック',
    },
    detail: {
      ie11: 'Internet Explorer 11 には対応していません。Chrome、Edge、Firefox、Safari などの最新のブラウザーをご利用ください。',
      webgl2Unsupported:
        'この端末またはブラウザーでは、地図の表示に必要な WebGL 2 コンテキストを作成できません。ハードウェアアクセラレーションを有効にするか、グラフィックドライバーを更新してください。',
      webgl2Error: 'WebGL 2 の確認中に、グラフィックシステムでエラーが発生しました。',
      featuresMissing: '次の機能がありません：{{missing}}',
      modulesUnsupported: 'このブラウザーでは WebAssembly を実行できません。サインインや経路計算に必要な機能です。',
      modulesCompile:
        'WebAssembly モジュールをコンパイルまたは起動できませんでした。セキュリティポリシーや拡張機能によってブロックされている可能性があります。',
      networkTimeout: '接続確認が時間内に応答しませんでした。ネットワークが回復するまで、一部のデータを利用できない場合があります。',
      checkError: 'チェック中に予期しないエラーが発生しました。',
    },
  },
  errors: {
    bsodTitle: 'CrewDesk で問題が発生したため、この部分を再起動する必要があります。',
    bsodSubtitle: 'エラーの詳細を以下にまとめました。通常はページを再読み込みすると復旧します。',
    bsodInfoHeader: 'エラーの詳細',
    bsodReloadPre: '再読み込みするには',
    bsodReloadOr: 'キーを押すか、',
    bsodReloadButton: 'ページを再読み込み',
    offlineNotice: 'オフラインです。接続が回復すると、CrewDesk は自動的に再開します。',
  },
  nav: {
    airports: '空港',
    search: '検索',
    dispatch: 'ディスパッチ',
    airportOps: '空港運用',
    traffic: 'トラフィック',
    ownship: '自機',
    personal: 'マイページ',
    settings: '設定',
  },
  login: {
    unavailable: 'このバージョンでは、まだサインインをご利用いただけません。',
  },
} satisfies LocaleTree;

export default jaJP;
