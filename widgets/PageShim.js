// Runs in every page before Ruffle: routes fetch() of our own scheme through XMLHttpRequest,
// because the fetch() of this WebEngine refuses custom schemes and Ruffle loads its core with it.
(function () {
  'use strict';
  var ownScheme = 'glowpane:';
  var nativeFetch = typeof window.fetch === 'function' ? window.fetch.bind(window) : null;

  function fetchOwn(href) {
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      xhr.open('GET', href, true);
      xhr.responseType = 'arraybuffer';
      xhr.onload = function () {
        var status = xhr.status === 0 ? 200 : xhr.status;
        var type = xhr.getResponseHeader('Content-Type') || 'application/octet-stream';
        resolve(new Response(xhr.response, { status: status, headers: { 'Content-Type': type } }));
      };
      xhr.onerror = function () { reject(new TypeError('Failed to fetch ' + href)); };
      xhr.send();
    });
  }

  window.fetch = function (input, init) {
    var url = null;
    try {
      var text = typeof input === 'string' ? input : (input && input.url) || String(input);
      url = new URL(text, document.baseURI);
    } catch (e) {
      url = null;
    }
    if (url && url.protocol === ownScheme)
      return fetchOwn(url.href);
    if (nativeFetch)
      return nativeFetch(input, init);
    return Promise.reject(new TypeError('Failed to fetch'));
  };
})();

// A wallpaper has no gamepad; asking for one every frame would start the browser's polling thread.
(function () {
  'use strict';
  if (navigator.getGamepads)
    navigator.getGamepads = function () { return []; };
})();
