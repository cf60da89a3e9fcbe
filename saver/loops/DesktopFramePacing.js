// The live desktop's frame pacing, run in every page before it loads.
//
// Ruffle asks for an animation frame at every refresh of the screen (60 a second) and only draws
// when the movie's next frame is due; each of those wake-ups costs Chromium a whole frame of its
// pipeline, more than the drawing itself for a slow movie. Once the movie's frame rate is known,
// a request is answered by a timer at the moment the next movie frame is due instead, so the
// page wakes once per movie frame. The movie's timing stays its own: the time handed to the
// callback is the real time, and the wait follows the player's own count (time since the last
// frame, less what is left over from whole frames), so every answer steps exactly one frame.
// Movies of 50 frames a second and more, and pages before their movie is known, keep the
// screen's pace.
//
// Rendering a loop once (glowpaneLoopStepping set before this script), the clock is ours
// instead: requests wait until glowpaneStepper.step() answers them with a time exactly one
// movie frame (and a hair, so rounding never leaves the player short of a frame) after the last
// one, and drawn() turns true once the screen has been drawn twice since, so the view holds
// the new frame; settle() waits two more screen frames without stepping.
(function () {
  'use strict';
  var nativeRequest = window.requestAnimationFrame.bind(window);
  var nativeCancel = window.cancelAnimationFrame.bind(window);

  function movieRate() {
    var player = document.querySelector('ruffle-object, ruffle-embed, ruffle-player');
    var rate = player && player.metadata && player.metadata.frameRate;
    return rate > 0 ? rate : 0;
  }

  if (window.glowpaneLoopStepping) {
    var queue = [];
    var clock = 0;
    var isDrawn = true;
    var nextStepId = 1;
    window.requestAnimationFrame = function (callback) {
      var id = nextStepId++;
      queue.push({ id: id, callback: callback });
      return id;
    };
    window.cancelAnimationFrame = function (id) {
      queue = queue.filter(function (request) { return request.id !== id; });
    };
    window.glowpaneStepper = {
      rate: movieRate,
      ready: function () { return movieRate() > 0 && queue.length > 0; },
      step: function () {
        clock = clock ? clock + 1000 / movieRate() + 0.001 : performance.now();
        var run = queue;
        queue = [];
        isDrawn = false;
        run.forEach(function (request) { request.callback(clock); });
        nativeRequest(function () { nativeRequest(function () { isDrawn = true; }); });
        return true;
      },
      settle: function () {
        isDrawn = false;
        nativeRequest(function () { nativeRequest(function () { isDrawn = true; }); });
        return true;
      },
      drawn: function () { return isDrawn; }
    };
    return;
  }
  var maxPacedRate = 50;
  var pending = new Map();  // our id -> { timer } or { frame }
  var nextId = 1;
  var last = -1;            // the time handed to the last callback
  var carried = 0;          // time past the last whole movie frame, as the player counts it

  function frameTime() {
    var rate = movieRate();
    return rate > 0 && rate < maxPacedRate ? 1000 / rate : 0;
  }

  function answered(time, step) {
    if (step > 0 && last >= 0) {
      carried += time - last;
      carried -= Math.floor(carried / step) * step;
    } else {
      carried = 0;
    }
    last = time;
  }

  window.requestAnimationFrame = function (callback) {
    var id = nextId++;
    var step = frameTime();
    if (!step) {
      pending.set(id, { frame: nativeRequest(function (time) {
        pending.delete(id);
        answered(time, 0);
        callback(time);
      }) });
      return id;
    }
    var wait = last < 0 ? 0 : Math.max(0, last + step - carried - performance.now());
    pending.set(id, { timer: setTimeout(function () {
      pending.delete(id);
      var time = performance.now();
      answered(time, step);
      callback(time);
    }, wait) });
    return id;
  };

  window.cancelAnimationFrame = function (id) {
    var request = pending.get(id);
    if (!request)
      return;
    pending.delete(id);
    if (request.timer !== undefined)
      clearTimeout(request.timer);
    else
      nativeCancel(request.frame);
  };
})();
