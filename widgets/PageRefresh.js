// Shows a rewritten page in the running document, keeping its movie player, when that shows
// exactly what a reload of the page would show; otherwise answers "reload" and changes nothing.
// Runs in an isolated world; CWebBrowser2 calls it as
//   (this function)(loadedHtml, newHtml, files, generation)
// loadedHtml: the page as it was when the document loaded (its player was made from it);
// newHtml: the page now; files: address -> "" for a file unchanged since the load, or a token that
// names its new content. Answers "pending", or "reload: <why>" when the page must be reloaded;
// the state of the patch is then read from window.glowpaneRefreshState
// {generation, state: "pending" | "done" | "reload"}.
(function (loadedHtml, newHtml, files, generation) {
  'use strict';
  // Plain elements whose look does not depend on when they were inserted: no scripts, frames,
  // forms, media, styles, custom elements or animated tags.
  var plain = {
    DIV: 1, SPAN: 1, P: 1, FONT: 1, B: 1, I: 1, U: 1, S: 1, STRIKE: 1, EM: 1, STRONG: 1, BIG: 1,
    SMALL: 1, SUB: 1, SUP: 1, TT: 1, CODE: 1, KBD: 1, VAR: 1, SAMP: 1, DFN: 1, CITE: 1, ABBR: 1,
    Q: 1, DEL: 1, INS: 1, MARK: 1, NOBR: 1, WBR: 1, CENTER: 1, ADDRESS: 1, BLOCKQUOTE: 1, PRE: 1,
    H1: 1, H2: 1, H3: 1, H4: 1, H5: 1, H6: 1, HR: 1, BR: 1, UL: 1, OL: 1, LI: 1, DL: 1, DT: 1,
    DD: 1, A: 1, IMG: 1, TABLE: 1, CAPTION: 1, COLGROUP: 1, COL: 1, THEAD: 1, TBODY: 1, TFOOT: 1,
    TR: 1, TD: 1, TH: 1
  };
  var unsafeAttributes = {
    background: 1, srcset: 1, lowsrc: 1, dynsrc: 1, is: 1, autofocus: 1, contenteditable: 1
  };

  function state(value, reason) {
    window.glowpaneRefreshState = { generation: generation, state: value };
    return reason ? value + ': ' + reason : value;
  }

  function parse(html) {
    return new DOMParser().parseFromString(html, 'text/html');
  }

  function sameAttributes(a, b) {
    if (a.attributes.length !== b.attributes.length)
      return false;
    for (var i = 0; i < a.attributes.length; ++i) {
      var attribute = a.attributes[i];
      if (b.getAttribute(attribute.name) !== attribute.value)
        return false;
    }
    return true;
  }

  function absolute(value) {
    try {
      return new URL(value, document.baseURI).href;
    } catch (e) {
      return null;
    }
  }

  function isKnownFile(value) {
    var url = absolute(value);
    return url !== null && Object.prototype.hasOwnProperty.call(files, url);
  }

  // The movie of a parsed page: null when there is none, undefined when the page holds movie tags
  // in a shape the patch does not handle; else {layer, object}.
  function movieOf(doc) {
    var tags = doc.body.querySelectorAll('object, embed, applet');
    if (tags.length === 0)
      return null;
    var object = tags[0];
    if (object.nodeName !== 'OBJECT')
      return undefined;
    for (var i = 1; i < tags.length; ++i) {
      if (tags[i].nodeName !== 'EMBED' || tags[i].parentNode !== object)
        return undefined;
    }
    var layer = object.parentNode;
    if (layer.nodeName !== 'DIV' || layer.parentNode !== doc.body || layer.children.length !== 1)
      return undefined;
    for (var child = object.firstElementChild; child; child = child.nextElementSibling) {
      if (child.nodeName !== 'PARAM' && child.nodeName !== 'EMBED')
        return undefined;
    }
    return { layer: layer, object: object };
  }

  function paramOf(object, name) {
    var params = object.getElementsByTagName('param');
    for (var i = 0; i < params.length; ++i) {
      if ((params[i].getAttribute('name') || '').toLowerCase() === name)
        return params[i];
    }
    return null;
  }

  // The movie tags as text, without the background colour when the player is transparent
  // (a transparent player does not paint its background colour).
  function playerMarkup(object) {
    var copy = object.cloneNode(true);
    var wmode = paramOf(copy, 'wmode');
    if (wmode && (wmode.getAttribute('value') || '').toLowerCase() === 'transparent') {
      var bgcolor = paramOf(copy, 'bgcolor');
      if (bgcolor)
        bgcolor.setAttribute('value', '');
      var embeds = copy.getElementsByTagName('embed');
      for (var i = 0; i < embeds.length; ++i) {
        if (embeds[i].hasAttribute('bgcolor'))
          embeds[i].setAttribute('bgcolor', '');
      }
    }
    return copy.outerHTML;
  }

  // The movie files the player reads, all unchanged since the load.
  function movieUnchanged(object) {
    var names = [];
    var movie = paramOf(object, 'movie') || paramOf(object, 'src');
    if (movie)
      names.push(movie.getAttribute('value') || '');
    if (object.hasAttribute('data'))
      names.push(object.getAttribute('data'));
    var embeds = object.getElementsByTagName('embed');
    for (var i = 0; i < embeds.length; ++i) {
      if (embeds[i].hasAttribute('src'))
        names.push(embeds[i].getAttribute('src'));
    }
    if (names.length === 0)
      return false;
    for (var j = 0; j < names.length; ++j) {
      var url = absolute(names[j]);
      if (url === null || files[url] !== '')
        return false;
    }
    return true;
  }

  // Every element below root (the movie tags left aside) is plain, with no handlers and no style
  // that loads anything; with bPictures, pictures come from known files only.
  function isPlain(root, skip, bPictures) {
    var walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_ELEMENT, {
      acceptNode: function (node) {
        return node === skip ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
      }
    });
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!plain[node.nodeName])
        return false;
      for (var i = 0; i < node.attributes.length; ++i) {
        var name = node.attributes[i].name.toLowerCase();
        var value = node.attributes[i].value.toLowerCase();
        if (name.indexOf('on') === 0 || unsafeAttributes[name])
          return false;
        if (value.indexOf('url(') >= 0 || value.indexOf('javascript:') >= 0 || value.indexOf('expression(') >= 0)
          return false;
      }
      if (bPictures && node.nodeName === 'IMG'
          && (!node.hasAttribute('src') || !isKnownFile(node.getAttribute('src'))))
        return false;
    }
    return true;
  }

  // The same handlers on both bodies, and no others than those.
  function bodyHandlersEqual(a, b) {
    function handlers(body) {
      var list = [];
      for (var i = 0; i < body.attributes.length; ++i) {
        var attribute = body.attributes[i];
        if (attribute.name.toLowerCase().indexOf('on') === 0)
          list.push(attribute.name + '=' + attribute.value);
      }
      return list.sort().join('\n');
    }
    return handlers(a) === handlers(b);
  }

  function syncAttributes(target, source) {
    for (var i = target.attributes.length - 1; i >= 0; --i) {
      var name = target.attributes[i].name;
      if (!source.hasAttribute(name))
        target.removeAttribute(name);
    }
    for (var j = 0; j < source.attributes.length; ++j) {
      var attribute = source.attributes[j];
      if (target.getAttribute(attribute.name) !== attribute.value)
        target.setAttribute(attribute.name, attribute.value);
    }
  }

  // The running player's layer: a child of the body holding the Ruffle element (in place of the
  // movie's embed, inside the object, or in place of the object) and nothing else.
  function livePlayerLayer() {
    var found = null;
    var all = document.body.querySelectorAll('*');
    for (var i = 0; i < all.length; ++i) {
      if (all[i].nodeName.indexOf('RUFFLE-') !== 0)
        continue;
      if (found || all[i].style.visibility === 'hidden') // two players, or it stopped
        return undefined;
      var layer = all[i].parentNode;
      if (layer.nodeName === 'OBJECT')
        layer = layer.parentNode;
      if (layer.parentNode !== document.body || layer.nodeName !== 'DIV' || layer.children.length !== 1)
        return undefined;
      found = layer;
    }
    return found;
  }

  try {
    var given = files;
    files = {};
    Object.keys(given).forEach(function (key) {
      var url = absolute(key);
      if (url !== null)
        files[url] = given[key];
    });
    var loaded = parse(loadedHtml);
    var next = parse(newHtml);
    if (!loaded.body || !next.body || !document.body || loaded.compatMode !== next.compatMode
        || document.compatMode !== next.compatMode)
      return state('reload', 'document mode');
    if (loaded.head.outerHTML !== next.head.outerHTML
        || !sameAttributes(loaded.documentElement, next.documentElement))
      return state('reload', 'head');
    if (!bodyHandlersEqual(loaded.body, next.body))
      return state('reload', 'body handlers');

    var loadedMovie = movieOf(loaded);
    var nextMovie = movieOf(next);
    if (loadedMovie === undefined || nextMovie === undefined || (loadedMovie === null) !== (nextMovie === null))
      return state('reload', 'movie tags');
    // What the loaded page ran (its caption may have held scripts) and what comes must be plain.
    if (!isPlain(loaded.body, loadedMovie && loadedMovie.object, false)
        || !isPlain(next.body, nextMovie && nextMovie.object, true))
      return state('reload', 'not plain');

    var keep = null;
    if (nextMovie) {
      if (playerMarkup(loadedMovie.object) !== playerMarkup(nextMovie.object))
        return state('reload', 'player tags');
      if (!movieUnchanged(nextMovie.object))
        return state('reload', 'movie file');
      keep = livePlayerLayer();
      if (!keep)
        return state('reload', 'no running player');
    } else if (livePlayerLayer() !== null) {
      return state('reload', 'a player runs');
    }

    // The new content, built aside; pictures whose file changed get an address of their own.
    var nodes = [];
    var pictures = [];
    for (var child = next.body.firstChild; child; child = child.nextSibling) {
      if (nextMovie && child === nextMovie.layer) {
        nodes.push(null);
        continue;
      }
      var node = document.importNode(child, true);
      nodes.push(node);
      var images = node.nodeType === Node.ELEMENT_NODE
        ? (node.nodeName === 'IMG' ? [node] : Array.prototype.slice.call(node.getElementsByTagName('img')))
        : [];
      for (var k = 0; k < images.length; ++k) {
        var token = files[absolute(images[k].getAttribute('src'))];
        if (token)
          images[k].setAttribute('src', images[k].getAttribute('src') + '?' + token);
        pictures.push(images[k]);
      }
    }

    state('pending');
    var decoded = pictures.map(function (image) {
      return image.decode().catch(function () {});
    });
    Promise.all(decoded).then(function () {
      var current = window.glowpaneRefreshState;
      if (!current || current.generation !== generation)
        return; // a later refresh took over
      try {
        var body = document.body;
        syncAttributes(body, next.body);
        for (var old = body.firstChild; old;) {
          var following = old.nextSibling;
          if (old !== keep)
            body.removeChild(old);
          old = following;
        }
        var before = true;
        for (var n = 0; n < nodes.length; ++n) {
          if (nodes[n] === null) {
            syncAttributes(keep, nextMovie.layer);
            before = false;
          } else if (before && keep) {
            body.insertBefore(nodes[n], keep);
          } else {
            body.appendChild(nodes[n]);
          }
        }
      } catch (e) {
        state('reload', 'patch: ' + e);
        return;
      }
      // Shown once the frames after the change are painted: the player draws its new size one
      // frame after it learns of it.
      requestAnimationFrame(function () {
        requestAnimationFrame(function () {
          requestAnimationFrame(function () {
            setTimeout(function () {
              var now = window.glowpaneRefreshState;
              if (now && now.generation === generation)
                state('done');
            }, 0);
          });
        });
      });
    });
    return 'pending';
  } catch (e) {
    return state('reload', 'error: ' + e);
  }
})
