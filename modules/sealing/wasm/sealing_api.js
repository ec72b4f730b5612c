// The module's JavaScript face: init(keyB64, ivB64), encryptData(text), decryptData(text)
// and sha256Hex(text). Failures become Errors carrying the module's failure text.
function crewdeskSealingUnwrap(result) {
  if (!result.ok) throw new Error(result.error);
  return result.value;
}
Module['init'] = function (keyB64, ivB64) {
  crewdeskSealingUnwrap(Module['_sealingInit'](String(keyB64), String(ivB64)));
};
Module['encryptData'] = function (text) {
  return crewdeskSealingUnwrap(Module['_sealingEncrypt'](String(text)));
};
Module['decryptData'] = function (text) {
  return crewdeskSealingUnwrap(Module['_sealingDecrypt'](String(text)));
};
Module['sha256Hex'] = function (text) {
  return crewdeskSealingUnwrap(Module['_sealingSha256Hex'](String(text)));
};
