/* A compositor that has toplevel windows and nothing else: it serves
 * ext_foreign_toplevel_list_v1 (or KDE's org_kde_plasma_window_management
 * at a version of the caller's choice) and announces the windows that its
 * control pipe names. No surfaces, no outputs, no input: a test drives
 * what the list says, since no compositor in Debian 12 offers the ext
 * list, and none offers KDE's at the old versions.
 *
 *   toplevel_list_fixture SOCKET CONTROL [kde VERSION]
 *
 * SOCKET is the socket's absolute path (its folder is the runtime folder);
 * CONTROL a pipe (made by the caller) that takes one command a line:
 *   add ID TITLE      a new window (ID: a word of the test's choosing)
 *   many N TITLE      N new windows, IDs m1 to mN, titled "TITLE 1" to "TITLE N"
 *   title ID TITLE    the window's title changes
 *   close ID          the window closes
 *   storm ID N PACE   N title changes of the window ("TITLE #1" ...), then
 *                     its title again: PACE changes a millisecond, as a
 *                     compositor passes on what a client sets; PACE 0: all
 *                     at once, in one turn of the event loop
 *   finish            every bound list hears `finished` (and no more; ext)
 *   error             a protocol error on every bound list
 *   drop              every client is disconnected
 * Each change reaches every bound list at once (on the ext list ended by
 * `done`; KDE's list has none, and from version 13 on it names a window by
 * its ID as uuid, before by a number). After each
 * command (a storm: once it is sent) the fixture writes its windows to
 * stdout ("windows: STAMP", the wall clock in seconds once the clients were
 * sent the change, then "  ID TITLE" lines), and "ready" once it listens;
 * "storm ended" before the windows once a storm is sent; "client connected"
 * and "client gone" as clients come and go. */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>

#include "ext-foreign-toplevel-list-v1-server-protocol.h"
#include "plasma-window-management-server-protocol.h"

struct window {
    struct wl_list link;
    char id[64];
    uint32_t number; /* KDE's name of it before version 13 */
    char *title;
    struct wl_list handles; /* struct wl_resource links of bound handles */
};

/* The served list: its global, and what it says of a window to a bound
 * list or a handle. */
struct list_protocol {
    const struct wl_interface *interface;
    const void *requests;
    void (*announce)(struct window *window, struct wl_resource *list);
    void (*title)(struct wl_resource *handle, const char *title);
    void (*closed)(struct wl_resource *handle);
};
static const struct list_protocol *served;

static struct wl_display *display;
static struct wl_list windows;   /* struct window */
static struct wl_list lists;     /* struct wl_resource links of bound lists */
static char pending[4096];
static size_t pending_length;
static uint32_t last_number;

/* The storm under way: its window and the changes left. */
static struct {
    char id[64];
    long left, sent, pace;
    struct wl_event_source *timer;
} storm;

static void handle_destroy(struct wl_client *client, struct wl_resource *resource) {
    (void)client;
    wl_resource_destroy(resource);
}

static const struct ext_foreign_toplevel_handle_v1_interface handle_requests = {
    .destroy = handle_destroy,
};

static void unlink_resource(struct wl_resource *resource) {
    wl_list_remove(wl_resource_get_link(resource));
}

/* A handle of `window` on the list `list`, with the window's state. */
static void ext_announce(struct window *window, struct wl_resource *list) {
    struct wl_client *client = wl_resource_get_client(list);
    struct wl_resource *handle =
        wl_resource_create(client, &ext_foreign_toplevel_handle_v1_interface, wl_resource_get_version(list), 0);
    if (!handle) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(handle, &handle_requests, window, unlink_resource);
    wl_list_insert(window->handles.prev, wl_resource_get_link(handle));
    ext_foreign_toplevel_list_v1_send_toplevel(list, handle);
    ext_foreign_toplevel_handle_v1_send_identifier(handle, window->id);
    ext_foreign_toplevel_handle_v1_send_app_id(handle, "fixture");
    if (window->title) ext_foreign_toplevel_handle_v1_send_title(handle, window->title);
    ext_foreign_toplevel_handle_v1_send_done(handle);
}

static void ext_title(struct wl_resource *handle, const char *title) {
    ext_foreign_toplevel_handle_v1_send_title(handle, title);
    ext_foreign_toplevel_handle_v1_send_done(handle);
}

static void list_stop(struct wl_client *client, struct wl_resource *resource) {
    (void)client;
    /* No more windows for it: it leaves the lists, then hears "finished". */
    unlink_resource(resource);
    wl_list_init(wl_resource_get_link(resource));
    ext_foreign_toplevel_list_v1_send_finished(resource);
}

static void list_destroy(struct wl_client *client, struct wl_resource *resource) {
    (void)client;
    wl_resource_destroy(resource);
}

static const struct ext_foreign_toplevel_list_v1_interface list_requests = {
    .stop = list_stop,
    .destroy = list_destroy,
};

static const struct list_protocol ext_list = {&ext_foreign_toplevel_list_v1_interface, &list_requests, ext_announce,
                                              ext_title, ext_foreign_toplevel_handle_v1_send_closed};

static struct window *find_window(const char *id) {
    struct window *window;
    wl_list_for_each(window, &windows, link) {
        if (strcmp(window->id, id) == 0) return window;
    }
    return NULL;
}

static struct window *find_numbered(uint32_t number) {
    struct window *window;
    wl_list_for_each(window, &windows, link) {
        if (window->number == number) return window;
    }
    return NULL;
}

/* --- org_kde_plasma_window_management --------------------------------- */

static const struct org_kde_plasma_window_interface kde_window_requests = {
    .destroy = handle_destroy,
};

/* The client asks for a window that it was told of: a handle with the
 * window's state, or, for one closed meanwhile, a handle that hears
 * only "unmapped". */
static void kde_get(struct wl_client *client, struct wl_resource *management, uint32_t id, struct window *window) {
    struct wl_resource *handle =
        wl_resource_create(client, &org_kde_plasma_window_interface, wl_resource_get_version(management), id);
    if (!handle) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(handle, &kde_window_requests, window, unlink_resource);
    if (window) {
        wl_list_insert(window->handles.prev, wl_resource_get_link(handle));
        if (window->title) org_kde_plasma_window_send_title_changed(handle, window->title);
    } else {
        wl_list_init(wl_resource_get_link(handle));
        org_kde_plasma_window_send_unmapped(handle);
    }
    if (wl_resource_get_version(handle) >= ORG_KDE_PLASMA_WINDOW_INITIAL_STATE_SINCE_VERSION)
        org_kde_plasma_window_send_initial_state(handle);
}

static void kde_get_window(struct wl_client *client, struct wl_resource *management, uint32_t id, uint32_t number) {
    kde_get(client, management, id, find_numbered(number));
}

static void kde_get_window_by_uuid(struct wl_client *client, struct wl_resource *management, uint32_t id,
                                   const char *uuid) {
    kde_get(client, management, id, find_window(uuid));
}

static void kde_show_desktop(struct wl_client *client, struct wl_resource *management, uint32_t state) {
    (void)client;
    (void)management;
    (void)state;
}

static const struct org_kde_plasma_window_management_interface kde_management_requests = {
    .show_desktop = kde_show_desktop,
    .get_window = kde_get_window,
    .get_window_by_uuid = kde_get_window_by_uuid,
};

static void kde_announce(struct window *window, struct wl_resource *management) {
    if (wl_resource_get_version(management) >= ORG_KDE_PLASMA_WINDOW_MANAGEMENT_WINDOW_WITH_UUID_SINCE_VERSION)
        org_kde_plasma_window_management_send_window_with_uuid(management, window->number, window->id);
    else
        org_kde_plasma_window_management_send_window(management, window->number);
}

static const struct list_protocol kde_list = {&org_kde_plasma_window_management_interface, &kde_management_requests,
                                              kde_announce, org_kde_plasma_window_send_title_changed,
                                              org_kde_plasma_window_send_unmapped};

/* --- either list -------------------------------------------------------- */

static void bind_list(struct wl_client *client, void *data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource *list = wl_resource_create(client, served->interface, (int)version, id);
    if (!list) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(list, served->requests, NULL, unlink_resource);
    wl_list_insert(lists.prev, wl_resource_get_link(list));
    struct window *window;
    wl_list_for_each(window, &windows, link) served->announce(window, list);
}

/* --- the windows -------------------------------------------------------- */

static void add_window(const char *id, const char *title) {
    if (find_window(id)) {
        fprintf(stderr, "fixture: window %s exists already\n", id);
        return;
    }
    struct window *window = calloc(1, sizeof *window);
    if (!window) abort();
    snprintf(window->id, sizeof window->id, "%s", id);
    window->number = ++last_number;
    window->title = strdup(title);
    wl_list_init(&window->handles);
    wl_list_insert(windows.prev, &window->link);
    struct wl_resource *list;
    wl_resource_for_each(list, &lists) served->announce(window, list);
}

static void set_title(const char *id, const char *title) {
    struct window *window = find_window(id);
    if (!window) {
        fprintf(stderr, "fixture: no window %s\n", id);
        return;
    }
    free(window->title);
    window->title = strdup(title);
    struct wl_resource *handle;
    wl_resource_for_each(handle, &window->handles) served->title(handle, title);
}

/* The handles stay until their clients destroy them; they only hear
 * "closed" and lose their window. */
static void close_window(const char *id) {
    struct window *window = find_window(id);
    if (!window) {
        fprintf(stderr, "fixture: no window %s\n", id);
        return;
    }
    struct wl_resource *handle, *next;
    wl_resource_for_each_safe(handle, next, &window->handles) {
        served->closed(handle);
        wl_resource_set_user_data(handle, NULL);
        wl_list_remove(wl_resource_get_link(handle));
        wl_list_init(wl_resource_get_link(handle));
    }
    wl_list_remove(&window->link);
    free(window->title);
    free(window);
}

static void print_windows(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    printf("windows: %lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    struct window *window;
    wl_list_for_each(window, &windows, link) printf("  %s %s\n", window->id, window->title);
    fflush(stdout);
}

static void end_storm(void) {
    wl_event_source_remove(storm.timer);
    storm.timer = NULL;
    struct window *window = find_window(storm.id);
    if (window) {
        char *title = strdup(window->title);
        set_title(storm.id, title);
        free(title);
    }
    wl_display_flush_clients(display);
    printf("storm ended\n");
    print_windows();
}

/* One chunk of the storm; the loop flushes it to the clients before the next. */
static int on_storm_turn(void *data) {
    (void)data;
    struct window *window = find_window(storm.id);
    for (long k = 0; (k < storm.pace || storm.pace == 0) && storm.left > 0 && window; ++k, --storm.left) {
        char title[128];
        snprintf(title, sizeof title, "%.100s #%ld", window->title, ++storm.sent);
        struct wl_resource *handle;
        wl_resource_for_each(handle, &window->handles) {
            ext_foreign_toplevel_handle_v1_send_title(handle, title);
            ext_foreign_toplevel_handle_v1_send_done(handle);
        }
    }
    if (storm.left == 0 || !window) end_storm();
    else wl_event_source_timer_update(storm.timer, 1);
    return 0;
}

static void start_storm(const char *id, const char *count_and_pace) {
    if (storm.timer || !find_window(id) || sscanf(count_and_pace, "%ld %ld", &storm.left, &storm.pace) != 2) {
        fprintf(stderr, "fixture: no storm on %s\n", id);
        return;
    }
    snprintf(storm.id, sizeof storm.id, "%s", id);
    storm.sent = 0;
    storm.timer = wl_event_loop_add_timer(wl_display_get_event_loop(display), on_storm_turn, NULL);
    wl_event_source_timer_update(storm.timer, 1);
}

static void add_many(const char *count, const char *title) {
    for (long k = 1; k <= atol(count); ++k) {
        char id[32], numbered[4200];
        snprintf(id, sizeof id, "m%ld", k);
        snprintf(numbered, sizeof numbered, "%s %ld", title, k);
        add_window(id, numbered);
    }
}

/* What a compositor does to its list clients when it goes wrong. */
static void upset_clients(const char *verb) {
    struct wl_resource *list, *next;
    wl_resource_for_each_safe(list, next, &lists) {
        if (strcmp(verb, "finish") == 0) list_stop(NULL, list);
        else if (strcmp(verb, "error") == 0) wl_resource_post_error(list, 0, "the fixture was told to fail");
    }
    if (strcmp(verb, "drop") == 0) {
        struct wl_list *clients = wl_display_get_client_list(display);
        while (!wl_list_empty(clients)) wl_client_destroy(wl_client_from_link(clients->next));
    }
}

static void run_command(char *line) {
    char *verb = strtok(line, " ");
    char *id = strtok(NULL, " ");
    char *rest = strtok(NULL, "");
    if (verb && !id && (strcmp(verb, "finish") == 0 || strcmp(verb, "error") == 0 || strcmp(verb, "drop") == 0)) {
        upset_clients(verb);
        wl_display_flush_clients(display);
        print_windows();
        return;
    }
    if (!verb || !id) {
        fprintf(stderr, "fixture: not a command: %s\n", line ? line : "");
        return;
    }
    if (strcmp(verb, "storm") == 0 && rest) return start_storm(id, rest);
    if (strcmp(verb, "add") == 0 && rest) add_window(id, rest);
    else if (strcmp(verb, "many") == 0 && rest) add_many(id, rest);
    else if (strcmp(verb, "title") == 0 && rest) set_title(id, rest);
    else if (strcmp(verb, "close") == 0) close_window(id);
    else fprintf(stderr, "fixture: not a command: %s %s\n", verb, id);
    wl_display_flush_clients(display);
    print_windows();
}

static int on_control(int fd, uint32_t mask, void *data) {
    (void)mask;
    (void)data;
    ssize_t got = read(fd, pending + pending_length, sizeof pending - 1 - pending_length);
    if (got <= 0) return 0;
    pending_length += (size_t)got;
    pending[pending_length] = '\0';
    char *start = pending, *end;
    while ((end = strchr(start, '\n'))) {
        *end = '\0';
        run_command(start);
        start = end + 1;
    }
    pending_length = strlen(start);
    memmove(pending, start, pending_length + 1);
    if (pending_length == sizeof pending - 1) pending_length = 0;  /* a line too long: dropped */
    return 0;
}

static void on_client_gone(struct wl_listener *listener, void *data) {
    (void)data;
    wl_list_remove(&listener->link);
    free(listener);
    printf("client gone\n");
    fflush(stdout);
}

static void on_client_created(struct wl_listener *listener, void *data) {
    (void)listener;
    struct wl_listener *gone = calloc(1, sizeof *gone);
    if (!gone) abort();
    gone->notify = on_client_gone;
    wl_client_add_destroy_listener(data, gone);
    printf("client connected\n");
    fflush(stdout);
}

int main(int argc, char **argv) {
    const int kde = argc == 5 && strcmp(argv[3], "kde") == 0;
    const int kde_version = kde ? atoi(argv[4]) : 0;
    if ((argc != 3 && !kde) || argv[1][0] != '/' || (kde && (kde_version < 1 || kde_version > 16))) {
        fprintf(stderr, "usage: toplevel_list_fixture /SOCKET/PATH CONTROL_PIPE [kde VERSION (1 to 16)]\n");
        return 2;
    }
    /* The socket is made in XDG_RUNTIME_DIR under its base name. */
    char *slash = strrchr(argv[1], '/');
    *slash = '\0';
    setenv("XDG_RUNTIME_DIR", argv[1][0] ? argv[1] : "/", 1);
    const char *name = slash + 1;

    wl_list_init(&windows);
    wl_list_init(&lists);
    display = wl_display_create();
    if (!display || wl_display_add_socket(display, name) != 0) {
        fprintf(stderr, "fixture: cannot listen on %s/%s: %s\n", argv[1], name, strerror(errno));
        return 1;
    }
    static struct wl_listener client_created = {.notify = on_client_created};
    wl_display_add_client_created_listener(display, &client_created);
    served = kde ? &kde_list : &ext_list;
    if (!wl_global_create(display, served->interface, kde ? kde_version : 1, NULL, bind_list)) {
        fprintf(stderr, "fixture: cannot create the list's global\n");
        return 1;
    }
    /* Read and write: the pipe never reaches end of file between writers. */
    int control = open(argv[2], O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (control < 0) {
        fprintf(stderr, "fixture: cannot open %s: %s\n", argv[2], strerror(errno));
        return 1;
    }
    wl_event_loop_add_fd(wl_display_get_event_loop(display), control, WL_EVENT_READABLE, on_control, NULL);
    printf("ready\n");
    fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
