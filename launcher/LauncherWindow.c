/* LauncherWindow: the message window, drawn with core X11 calls found in libX11 at run time. */
#define _GNU_SOURCE
#include "LauncherWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

/* The libX11 entry points the window uses. */
typedef struct {
    /* The members are set by LoadX11 from the symbols of the same name with an X in front, and may
       be called only after it returned 1. */
    Display* (*OpenDisplay)(const char*);
    int (*CloseDisplay)(Display*);
    Window (*CreateSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long);
    int (*StoreName)(Display*, Window, const char*);
    int (*SelectInput)(Display*, Window, long);
    int (*MapRaised)(Display*, Window);
    int (*NextEvent)(Display*, XEvent*);
    GC (*CreateGC)(Display*, Drawable, unsigned long, XGCValues*);
    int (*FreeGC)(Display*, GC);
    int (*SetForeground)(Display*, GC, unsigned long);
    int (*DrawString)(Display*, Drawable, GC, int, int, const char*, int);
    int (*DrawRectangle)(Display*, Drawable, GC, int, int, unsigned, unsigned);
    int (*FillRectangle)(Display*, Drawable, GC, int, int, unsigned, unsigned);
    XFontStruct* (*LoadQueryFont)(Display*, const char*);
    int (*SetFont)(Display*, GC, Font);
    int (*TextWidth)(XFontStruct*, const char*, int);
    Atom (*InternAtom)(Display*, const char*, Bool);
    Status (*SetWMProtocols)(Display*, Window, Atom*, int);
    void (*SetWMNormalHints)(Display*, Window, XSizeHints*);
    KeySym (*LookupKeysym)(XKeyEvent*, int);
    int (*DestroyWindow)(Display*, Window);
    int (*Flush)(Display*);
} X11;

/* Resolves the table's symbols from libX11 and returns 1 only when all were found, so callers need
   no check per function. On success the library stays open, because the pointers in x lead into
   it. */
static int LoadX11(X11* x)
{
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!lib)
        return 0;
    /* Viewing the differently typed members as void* slots lets one loop fill them. A member added
       to X11 needs a row here: the caller's struct starts uninitialised, so it would otherwise
       hold garbage. */
    struct { void** slot; const char* name; } table[] = {
        {(void**)&x->OpenDisplay, "XOpenDisplay"}, {(void**)&x->CloseDisplay, "XCloseDisplay"},
        {(void**)&x->CreateSimpleWindow, "XCreateSimpleWindow"}, {(void**)&x->StoreName, "XStoreName"},
        {(void**)&x->SelectInput, "XSelectInput"}, {(void**)&x->MapRaised, "XMapRaised"},
        {(void**)&x->NextEvent, "XNextEvent"}, {(void**)&x->CreateGC, "XCreateGC"}, {(void**)&x->FreeGC, "XFreeGC"},
        {(void**)&x->SetForeground, "XSetForeground"}, {(void**)&x->DrawString, "XDrawString"},
        {(void**)&x->DrawRectangle, "XDrawRectangle"}, {(void**)&x->FillRectangle, "XFillRectangle"},
        {(void**)&x->LoadQueryFont, "XLoadQueryFont"}, {(void**)&x->SetFont, "XSetFont"},
        {(void**)&x->TextWidth, "XTextWidth"}, {(void**)&x->InternAtom, "XInternAtom"},
        {(void**)&x->SetWMProtocols, "XSetWMProtocols"}, {(void**)&x->SetWMNormalHints, "XSetWMNormalHints"},
        {(void**)&x->LookupKeysym, "XLookupKeysym"}, {(void**)&x->DestroyWindow, "XDestroyWindow"},
        {(void**)&x->Flush, "XFlush"},
    };
    for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i)
        if (!(*table[i].slot = dlsym(lib, table[i].name)))
            return 0;
    return 1;
}

/* Pixel distances shared by the size calculation, the button placement and the drawing. */
enum { kMargin = 16, kButtonWidth = 90, kButtonGap = 10 };

/* A rectangle in window coordinates, with y growing downwards, and the result the window returns
   when it is chosen. */
typedef struct {
    int x, y, width, height;
    const char* label;
    LauncherWindowResult result;
} Button;

/* The right and bottom edges are exclusive: a button at x 194 with width 90 takes 194 to 283. */
static int Inside(const Button* b, int x, int y)
{
    return x >= b->x && x < b->x + b->width && y >= b->y && y < b->y + b->height;
}

/* Runs a complete window session on a display connection of its own: measures the text, lays out
   the buttons, then blocks in the event loop until a button, a key or the window manager sets the
   result. */
LauncherWindowResult LauncherShowWindow(const char* title, const char* const* lines, size_t count, int offerInstall)
{
    const char* display = getenv("DISPLAY");
    X11 x;
    if (!display || !*display || !LoadX11(&x))
        return kWindowNone;
    /* NULL makes Xlib take the display from DISPLAY, checked above. */
    Display* dpy = x.OpenDisplay(NULL);
    if (!dpy)
        return kWindowNone;

    /* DefaultScreen, like WhitePixel and RootWindow below, is an Xlib macro that reads the Display
       structure, so it needs no entry in X11. */
    const int screen = DefaultScreen(dpy);
    XFontStruct* font = x.LoadQueryFont(dpy, "-*-helvetica-medium-r-normal--14-*-*-*-*-*-iso8859-1");
    if (!font)
        font = x.LoadQueryFont(dpy, "fixed");
    /* With neither font available, the layout falls back to estimates: an ascent of 11, lines of
       17 and 7 pixels per character. */
    const int ascent = font ? font->ascent : 11;
    const int lineHeight = font ? font->ascent + font->descent + 4 : 17;

    int textWidth = 0;
    for (size_t i = 0; i < count; ++i) {
        const int w = font ? x.TextWidth(font, lines[i], (int)strlen(lines[i])) : 7 * (int)strlen(lines[i]);
        if (w > textWidth)
            textWidth = w;
    }
    const int buttonHeight = lineHeight + 10;
    const int width = textWidth + 2 * kMargin;
    /* With 7 lines of 17 pixels the buttons are 27 high and the window is 16 + 119 + 16 + 27 + 16
       = 194. */
    const int height = kMargin + (int)count * lineHeight + kMargin + buttonHeight + kMargin;

    Button buttons[2];
    int buttonCount = 0;
    int right = width - kMargin;
    /* Buttons are placed from the right edge. In a window 300 wide Close starts at 300 - 16 - 90 =
       194; right then drops from 284 to 184 and Install starts at 94. Install must stay last in
       the array, since Return picks the last button. */
    buttons[buttonCount++] = (Button){right - kButtonWidth, height - kMargin - buttonHeight, kButtonWidth,
                                      buttonHeight, "Close", kWindowClosed};
    right -= kButtonWidth + kButtonGap;
    if (offerInstall)
        buttons[buttonCount++] = (Button){right - kButtonWidth, height - kMargin - buttonHeight, kButtonWidth,
                                          buttonHeight, "Install", kWindowInstall};

    const unsigned long white = WhitePixel(dpy, screen), black = BlackPixel(dpy, screen);
    /* This pixel value is used directly, without a colormap lookup; its equal bytes make the order
       of red and blue irrelevant. On shallower displays the button is white and its black outline
       marks it. */
    const unsigned long grey = DefaultDepth(dpy, screen) >= 24 ? 0xdddddd : white;
    const int left = (DisplayWidth(dpy, screen) - width) / 2, top = (DisplayHeight(dpy, screen) - height) / 2;
    const Window window = x.CreateSimpleWindow(dpy, RootWindow(dpy, screen), left, top, (unsigned)width,
                                               (unsigned)height, 1, black, white);
    x.StoreName(dpy, window, title);
    XSizeHints hints;
    memset(&hints, 0, sizeof hints);
    hints.flags = PPosition | PSize | PMinSize | PMaxSize;
    hints.x = left, hints.y = top;
    /* Equal minimum and maximum sizes ask the window manager to keep the size fixed, as the layout
       is computed once and no resize is handled. */
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    x.SetWMNormalHints(dpy, window, &hints);
    /* Registering this protocol turns the title bar's close button into a ClientMessage. Without
       it the window manager may cut the connection, and Xlib's default handler would then end the
       process. */
    Atom closeAtom = x.InternAtom(dpy, "WM_DELETE_WINDOW", False);
    x.SetWMProtocols(dpy, window, &closeAtom, 1);
    /* Events are selected before the window is mapped so that the first Expose, which triggers the
       drawing, is not missed. ClientMessage needs no mask. */
    x.SelectInput(dpy, window, ExposureMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask);
    GC gc = x.CreateGC(dpy, window, 0, NULL);
    if (font)
        x.SetFont(dpy, gc, font->fid);
    x.MapRaised(dpy, window);

    /* A key acts when it is released, and only when it was pressed in this window: the release
     * of the Return that started the program, or of a key held since the window before, does
     * nothing, and a held key that repeats acts once. */
    KeySym pressed = NoSymbol;
    /* kWindowNone means undecided here; the loop ends only with Closed or Install. */
    LauncherWindowResult result = kWindowNone;
    while (result == kWindowNone) {
        XEvent event;
        x.NextEvent(dpy, &event);
        /* A count of 0 marks the last Expose of a series, so the whole content is redrawn once per
           series. */
        if (event.type == Expose && event.xexpose.count == 0) {
            x.SetForeground(dpy, gc, black);
            /* DrawString takes the baseline as y, hence the added ascent. */
            for (size_t i = 0; i < count; ++i)
                x.DrawString(dpy, window, gc, kMargin, kMargin + ascent + (int)i * lineHeight, lines[i],
                             (int)strlen(lines[i]));
            for (int i = 0; i < buttonCount; ++i) {
                const Button* b = &buttons[i];
                x.SetForeground(dpy, gc, grey);
                x.FillRectangle(dpy, window, gc, b->x, b->y, (unsigned)b->width, (unsigned)b->height);
                x.SetForeground(dpy, gc, black);
                /* An X outline covers one pixel more than the size given, so subtracting 1 keeps
                   it on the filled area. */
                x.DrawRectangle(dpy, window, gc, b->x, b->y, (unsigned)b->width - 1, (unsigned)b->height - 1);
                /* The label is centred: "Close" at 7 pixels per character is 35 wide and starts
                   (90 - 35) / 2 = 27 pixels in. */
                const int labelWidth = font ? x.TextWidth(font, b->label, (int)strlen(b->label)) : 7 * (int)strlen(b->label);
                x.DrawString(dpy, window, gc, b->x + (b->width - labelWidth) / 2, b->y + 5 + ascent, b->label,
                             (int)strlen(b->label));
            }
        } else if (event.type == ButtonRelease) {
            for (int i = 0; i < buttonCount; ++i)
                if (Inside(&buttons[i], event.xbutton.x, event.xbutton.y))
                    result = buttons[i].result;
        } else if (event.type == KeyPress) {
            /* Index 0 gives the key's unshifted symbol, so press and release compare equal even
               when Shift changes in between. */
            pressed = x.LookupKeysym(&event.xkey, 0);
        } else if (event.type == KeyRelease) {
            const KeySym key = x.LookupKeysym(&event.xkey, 0);
            /* Releasing another key leaves pressed as it is, so the remembered key can still act. */
            if (key != pressed)
                continue;
            pressed = NoSymbol;
            if (key == XK_Escape)
                result = kWindowClosed;
            else if (key == XK_Return || key == XK_KP_Enter)
                result = buttons[buttonCount - 1].result;  /* Install when offered, else Close */
        } else if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == closeAtom) {
            result = kWindowClosed;
        }
    }
    /* The GC and window are released while the connection still exists; CloseDisplay must come
       last, as dpy is invalid afterwards. */
    x.FreeGC(dpy, gc);
    x.DestroyWindow(dpy, window);
    x.CloseDisplay(dpy);
    return result;
}
