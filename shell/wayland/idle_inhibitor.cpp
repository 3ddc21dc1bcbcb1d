#include "shell/wayland/idle_inhibitor.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"

namespace {

struct IdleInhibitor {
    wl_display* display;                   // SDL's connection; null while none is held
    wl_surface* surface;                   // the window's surface it is held on
    wl_event_queue* queue;                 // the program's own: SDL's queue is SDL's
    zwp_idle_inhibit_manager_v1* manager;  // the compositor's global, bound for it
    zwp_idle_inhibitor_v1* inhibitor;      // the inhibitor itself
};
IdleInhibitor heldInhibitor = {};

void announceGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t) {
    auto* manager = static_cast<zwp_idle_inhibit_manager_v1**>(data);
    if (*manager == nullptr &&
        std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
        *manager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
    }
}

void removeGlobal(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {announceGlobal, removeGlobal};

// The compositor's manager, bound through a registry on the program's own queue, so that neither
// the registry's announcements nor the roundtrip touch what SDL dispatches.
zwp_idle_inhibit_manager_v1* bindManager(wl_display* display, wl_event_queue* queue) {
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (wrapper == nullptr) {
        return nullptr;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    zwp_idle_inhibit_manager_v1* manager = nullptr;
    if (registry != nullptr) {
        wl_registry_add_listener(registry, &registryListener, &manager);
        wl_display_roundtrip_queue(display, queue);
        wl_registry_destroy(registry);
    }
    wl_proxy_wrapper_destroy(wrapper);
    return manager;
}

}  // namespace

void inhibitIdleOn(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_WAYLAND || info.info.wl.surface == nullptr) {
        return;
    }
    IdleInhibitor& held = heldInhibitor;
    if (held.display != nullptr && held.surface == info.info.wl.surface) {
        return;
    }
    releaseIdleInhibitor();
    wl_event_queue* queue = wl_display_create_queue(info.info.wl.display);
    if (queue == nullptr) {
        return;
    }
    zwp_idle_inhibit_manager_v1* manager = bindManager(info.info.wl.display, queue);
    if (manager == nullptr) {
        wl_event_queue_destroy(queue);
        return;
    }
    held = {info.info.wl.display, info.info.wl.surface, queue, manager,
            zwp_idle_inhibit_manager_v1_create_inhibitor(manager, info.info.wl.surface)};
    wl_display_flush(held.display);
}

void releaseIdleInhibitor() {
    IdleInhibitor& held = heldInhibitor;
    if (held.display == nullptr) {
        return;
    }
    if (held.inhibitor != nullptr) {
        zwp_idle_inhibitor_v1_destroy(held.inhibitor);
    }
    zwp_idle_inhibit_manager_v1_destroy(held.manager);
    wl_display_flush(held.display);
    wl_event_queue_destroy(held.queue);
    held = {};
}
