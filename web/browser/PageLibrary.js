// The page's side of web/browser/Page.h, linked into the game's script. The state the game
// reports is kept in window.shardshot (see web/index.html), where the page shows it and tests
// read it.
mergeInto(LibraryManager.library, {
  shardshot_page_started: function (levelsDone, money) {
    var page = window.shardshot;
    page.saved = { level: levelsDone, coins: money };
    page.state = 'running';
    if (page.onChange) page.onChange();
  },

  shardshot_page_frame: function (frames, scene, fighting) {
    var page = window.shardshot;
    page.frames = frames;
    page.scene = UTF8ToString(scene);
    page.fighting = fighting !== 0;
    if (page.firstFrameMs === null) {
      page.firstFrameMs = performance.now();
      if (page.onChange) page.onChange();
    }
    var context = Module['SDL2'] && Module['SDL2'].audioContext;
    page.audio = context ? context.state : 'none';
  },

  shardshot_page_done: function (summary, report, status) {
    var page = window.shardshot;
    page.summary = UTF8ToString(summary);
    try {
      page.report = JSON.parse(UTF8ToString(report));
    } catch (e) {
      page.error = 'the run report is not JSON: ' + e;
    }
    page.status = status;
    page.state = 'done';
    if (page.onChange) page.onChange();
  },

  shardshot_page_failed: function (why) {
    var page = window.shardshot;
    page.error = UTF8ToString(why);
    page.state = 'failed';
    if (page.onChange) page.onChange();
  },

  // One copy to IndexedDB at a time; a request during one is served by another right after.
  shardshot_page_sync_saves: function () {
    var saves = window.shardshot.saves;
    if (saves.copying) {
      saves.again = true;
      return;
    }
    saves.copying = true;
    FS.syncfs(false, function (error) {
      saves.copying = false;
      if (error) {
        console.error('shardshot: the saves could not be copied to the browser\'s storage: ' + error);
      } else {
        saves.copies++;
      }
      if (saves.again) {
        saves.again = false;
        _shardshot_page_sync_saves();
      }
    });
  },
  shardshot_page_sync_saves__deps: ['$FS'],

  shardshot_page_player_touched: function () {
    return window.shardshot.playerTouched ? 1 : 0;
  },

  // The bot's finger: a touch on the canvas, as a phone raises it. Browsers without the Touch
  // constructor get the mouse's events instead, which SDL reads the same way.
  shardshot_page_touch: function (type, x, y) {
    var canvas = Module['canvas'];
    var box = canvas.getBoundingClientRect();
    var clientX = box.left + x * box.width;
    var clientY = box.top + y * box.height;
    var name = UTF8ToString(type);
    if (typeof Touch === 'function') {
      var touch = new Touch({ identifier: 1, target: canvas, clientX: clientX, clientY: clientY });
      var down = name !== 'touchend';
      canvas.dispatchEvent(new TouchEvent(name, {
        bubbles: true, cancelable: true,
        touches: down ? [touch] : [], targetTouches: down ? [touch] : [], changedTouches: [touch],
      }));
    } else {
      var mouse = { touchstart: 'mousedown', touchmove: 'mousemove', touchend: 'mouseup' }[name];
      canvas.dispatchEvent(new MouseEvent(mouse, {
        bubbles: true, cancelable: true, clientX: clientX, clientY: clientY, button: 0, buttons: name === 'touchend' ? 0 : 1,
      }));
    }
  },
});
