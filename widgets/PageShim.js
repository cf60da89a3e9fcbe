// Runs in every page before Ruffle (after its configuration):
// - routes fetch() of our own scheme through XMLHttpRequest: the fetch() of this WebEngine refuses
//   custom schemes, and Ruffle loads its core with it (the Plasma wallpaper names file: instead, whose
//   fetch() its older WebEngine refuses as well);
// - starts loading and compiling Ruffle's core at once in our pages (elsewhere as soon as a movie tag
//   shows), while the page and Ruffle's loader are still busy, and hands the module to Ruffle;
// - answers the gamepad question with "none": asking every frame would start a polling thread.
(function () {
  'use strict';
  var coreUrl = window.RufflePlayer && window.RufflePlayer.glowpaneCore;
  var nativeFetch = typeof window.fetch === 'function' ? window.fetch.bind(window) : null;

  function loadOwn(href) {
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      xhr.open('GET', href, true);
      xhr.responseType = 'arraybuffer';
      xhr.onload = function () {
        if (xhr.status !== 0 && xhr.status !== 200) {
          reject(new TypeError('Failed to fetch ' + href));
          return;
        }
        // file: answers carry no type; the core needs its own to be compiled while it streams in.
        var type = xhr.getResponseHeader('Content-Type') ||
                   (/\.wasm$/.test(href) ? 'application/wasm' : 'application/octet-stream');
        resolve({ bytes: xhr.response, type: type });
      };
      xhr.onerror = function () { reject(new TypeError('Failed to fetch ' + href)); };
      xhr.send();
    });
  }

  function toResponse(loaded) {
    return new Response(loaded.bytes, { status: 200, headers: { 'Content-Type': loaded.type } });
  }

  // The core, fetched and compiled early.
  var coreLoad = null;
  var coreModule = null;
  function startCore() {
    if (coreLoad || !coreUrl || typeof WebAssembly !== 'object')
      return;
    coreLoad = loadOwn(coreUrl);
    coreModule = coreLoad.then(function (loaded) { return WebAssembly.compile(loaded.bytes); });
    // Once compiled, the 14 MB of bytes are not kept: Ruffle only hands the response to
    // instantiateStreaming below, which takes the compiled module instead.
    coreLoad = coreModule.then(function () {
      return { bytes: new ArrayBuffer(0), type: 'application/wasm' };
    });
    coreModule.catch(function () {});
    coreLoad.catch(function () {});
  }

  // Read at each call: the wallpaper's configuration script may run after this one (and Ruffle
  // replaces window.RufflePlayer, keeping only its config).
  function ownScheme() {
    return (window.glowpaneShim && window.glowpaneShim.scheme) || 'glowpane:';
  }

  window.fetch = function (input, init) {
    var url = null;
    try {
      var text = typeof input === 'string' ? input : (input && input.url) || String(input);
      url = new URL(text, document.baseURI);
    } catch (e) {
      url = null;
    }
    if (url && url.protocol === ownScheme()) {
      if (url.href === coreUrl && coreLoad)
        return coreLoad.then(toResponse);
      return loadOwn(url.href).then(toResponse);
    }
    if (nativeFetch)
      return nativeFetch(input, init);
    return Promise.reject(new TypeError('Failed to fetch'));
  };

  if (typeof WebAssembly === 'object' && WebAssembly.instantiateStreaming) {
    var nativeInstantiateStreaming = WebAssembly.instantiateStreaming.bind(WebAssembly);
    var handedOut = false;
    WebAssembly.instantiateStreaming = function (source, imports) {
      if (coreModule && !handedOut) {
        handedOut = true; // one player core per page
        return coreModule.then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) {
            return { module: module, instance: instance };
          });
        });
      }
      return nativeInstantiateStreaming(source, imports);
    };
  }

  function isMovieTag(node) {
    return node.nodeName === 'OBJECT' || node.nodeName === 'EMBED';
  }
  // Our own pages are there to show a movie: start at once, before Ruffle's loader is even parsed.
  if (location.protocol === 'glowpane:' && location.pathname.indexOf('/page/') === 0)
    startCore();
  if (coreUrl && !coreLoad && typeof MutationObserver === 'function') {
    var observer = new MutationObserver(function (records) {
      for (var i = 0; i < records.length && !coreLoad; ++i) {
        var added = records[i].addedNodes;
        for (var j = 0; j < added.length; ++j) {
          if (isMovieTag(added[j])) {
            startCore();
            break;
          }
        }
      }
      if (coreLoad)
        observer.disconnect();
    });
    observer.observe(document, { childList: true, subtree: true });
  }

  if (navigator.getGamepads)
    navigator.getGamepads = function () { return []; };
})();
