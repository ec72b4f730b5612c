import type { LocaleTree } from '../localeTypes';

/** 日本語のテキスト。 */
const jaJP = {
  common: {
    dataSources: {
      simulatedWeather: '本サーバーが生成',
      importedWeather: '取り込んだ気象通報',
    },
    loading: '読み込み中…',
    back: '戻る',
    close: '閉じる',
    fullscreen: '全画面表示',
    panelHeight: 'パネルの高さを戻す',
    dragPanel: 'ドラッグしてパネルの高さを変更',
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
    mainNavigation: 'メインナビゲーション',
    closePanels: 'パネルを閉じる',
    installApp: 'アプリをインストール',
    switchDark: 'ダークモードに切り替え',
    switchLight: 'ライトモードに切り替え',
  },
  login: {
    username: 'ユーザー名',
    usernamePlaceholder: 'ユーザー名を入力',
    password: 'パスワード',
    passwordPlaceholder: 'パスワードを入力',
    submit: 'サインイン',
    submitting: 'サインインしています…',
    register: 'アカウントを作成',
    missingCredentials: 'ユーザー名とパスワードを入力してください',
    incorrectCredentials: 'ユーザー名またはパスワードが正しくありません',
    failed: 'サインインに失敗しました。ユーザー名またはパスワードを確認してください。',
    badResponse: 'サインインの応答が想定外の形式でした。しばらくしてからもう一度お試しください。',
    networkError: 'ネットワークエラーです。接続を確認して、もう一度お試しください。',
    oidc: 'シングルサインオンでサインイン',
    oidcStartFailed: 'サインインを開始できませんでした。もう一度お試しください。',
    oidcFailed: 'サインインに失敗しました。もう一度お試しください。',
  },
  apiErrors: {
    status400: 'リクエストの検証に失敗しました',
    status401: 'セッションの有効期限が切れました。もう一度サインインしてください',
    status403: 'この操作を行う権限がありません',
    status404: '要求されたリソースが見つかりません',
    status429: 'リクエストが多すぎます。しばらくしてからもう一度お試しください',
    status500: 'サービスは一時的に利用できません',
    status501: 'この機能はまだ実装されていません',
    status502: '上流のサービスがエラーを返しました',
    requestFailed: 'リクエストに失敗しました（{{status}}）',
    unparseableResponse: 'リクエストに失敗しました（{{status}}）。エラー応答を解析できませんでした',
    networkNoResponse: 'ネットワークエラー：サービスから応答がありません',
    configError: 'リクエストの設定に誤りがあります',
  },
  settings: {
    account: 'アカウント',
    signOut: 'サインアウト',
  },
} satisfies LocaleTree;

export default jaJP;
