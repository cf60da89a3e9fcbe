/* kwin_fake_input: moves KWin's pointer, presses its buttons and types keys for the tests, through
 * the compositor's fake-input global (which KWin lends only to programs whose desktop entry
 * names it in X-KDE-Wayland-Interfaces).
 *
 * usage: kwin_fake_input STEP...   where a STEP is
 *   move X Y       the pointer to X, Y (desktop coordinates)
 *   click BUTTON   left, right or middle pressed and released
 *   key CODE       a Linux key code (1 is Escape) pressed and released
 *   wait MS        a pause between steps
 * Exits 0 once the compositor has taken every step, 2 on a wrong step, 1 when the global is
 * missing (not lent to this program) or the connection fails. */
#include "kde-fake-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

/* Linux input codes (linux/input-event-codes.h), named here for the steps. */
enum { kButtonLeft = 0x110, kButtonRight = 0x111, kButtonMiddle = 0x112 };
enum { kNeededVersion = 4 }; /* absolute motion (3) and keys (4) */

static struct org_kde_kwin_fake_input* g_input;
static uint32_t g_version;

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && !g_input) {
        g_version = version < kNeededVersion ? version : kNeededVersion;
        g_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, g_version);
    }
}

static void OnGlobalRemoved(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

static void Sleep(long ms)
{
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

static int ButtonCode(const char* name)
{
    if (strcmp(name, "left") == 0)
        return kButtonLeft;
    if (strcmp(name, "right") == 0)
        return kButtonRight;
    if (strcmp(name, "middle") == 0)
        return kButtonMiddle;
    return -1;
}

int main(int argc, char** argv)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_fake_input: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, NULL);
    wl_display_roundtrip(display);
    if (!g_input) {
        fprintf(stderr, "kwin_fake_input: the compositor does not lend its fake input to this program\n");
        return 1;
    }
    if (g_version < kNeededVersion) {
        fprintf(stderr, "kwin_fake_input: the compositor's fake input is version %u, 4 is needed\n", g_version);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(g_input, "Glowpane tests", "drives the desktop as a user would");

    for (int i = 1; i < argc; ++i) {
        const char* step = argv[i];
        if (strcmp(step, "move") == 0 && i + 2 < argc) {
            org_kde_kwin_fake_input_pointer_motion_absolute(g_input, wl_fixed_from_int(atoi(argv[i + 1])),
                                                            wl_fixed_from_int(atoi(argv[i + 2])));
            i += 2;
        } else if (strcmp(step, "click") == 0 && i + 1 < argc && ButtonCode(argv[i + 1]) >= 0) {
            const uint32_t button = (uint32_t)ButtonCode(argv[++i]);
            org_kde_kwin_fake_input_button(g_input, button, WL_POINTER_BUTTON_STATE_PRESSED);
            wl_display_roundtrip(display);
            Sleep(50);
            org_kde_kwin_fake_input_button(g_input, button, WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (strcmp(step, "key") == 0 && i + 1 < argc) {
            const uint32_t key = (uint32_t)atoi(argv[++i]);
            org_kde_kwin_fake_input_keyboard_key(g_input, key, 1);
            wl_display_roundtrip(display);
            Sleep(50);
            org_kde_kwin_fake_input_keyboard_key(g_input, key, 0);
        } else if (strcmp(step, "wait") == 0 && i + 1 < argc) {
            wl_display_roundtrip(display);
            Sleep(atol(argv[++i]));
        } else {
            fprintf(stderr, "usage: kwin_fake_input [move X Y | click left|right|middle | key CODE | wait MS]...\n");
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "kwin_fake_input: the connection failed\n");
            return 1;
        }
    }
    org_kde_kwin_fake_input_destroy(g_input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
