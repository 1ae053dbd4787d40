#!/usr/bin/python3
"""Opens GTK 3 windows for the x11 tests and reports on standard output.

Arguments: one window per title; "--skip-taskbar" before a title keeps that window out of task
lists; "--notebook" gives every window a three-tab notebook (tabs One, Two, Three) and a menu bar
whose Window menu carries Zoom All and one row per window, with the identifiers of a Window menu
as accessible ids; "--plain-window-menu" gives that Window menu without Zoom All or accessible ids,
as Linux applications have it, and "--no-window-menu" leaves it out; "--menus N:M" adds N more menus of M items each to the menu bar,
before the Window menu. Prints "window <title> <xid>" once each window is mapped, "selected <page>" when
a notebook page is selected and "pressed <title>" when a Window-menu row is activated. Exits when
its standard input closes.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def say(*words):
    print(*words, flush=True)


def window_menu(titles, kind, menus, items):
    bar = Gtk.MenuBar()
    for m in range(menus):
        item = Gtk.MenuItem(label="Menu %d" % (m + 1))
        menu = Gtk.Menu()
        for i in range(items):
            menu.append(Gtk.MenuItem(label="Command %d.%d" % (m + 1, i + 1)))
        item.set_submenu(menu)
        bar.append(item)
    if kind == "none":
        return bar
    item = Gtk.MenuItem(label="Window")
    menu = Gtk.Menu()
    plain = kind == "plain"
    if plain:
        menu.append(Gtk.MenuItem(label="Minimize"))
    else:
        zoom = Gtk.MenuItem(label="Zoom All")
        zoom.get_accessible().set_accessible_id("zoomAll:")
        menu.append(zoom)
    menu.append(Gtk.SeparatorMenuItem())
    for title in titles:
        row = Gtk.MenuItem(label=title)
        if not plain:
            row.get_accessible().set_accessible_id("makeKeyAndOrderFront:")
        row.connect("activate", lambda _item, t=title: say("pressed", t))
        menu.append(row)
    item.set_submenu(menu)
    bar.append(item)
    return bar


def main():
    notebook = False
    kind = "mac"
    menus, items = 0, 0
    skip = False
    specs = []
    args = iter(sys.argv[1:])
    for arg in args:
        if arg == "--notebook":
            notebook = True
        elif arg == "--plain-window-menu":
            kind = "plain"
        elif arg == "--no-window-menu":
            kind = "none"
        elif arg == "--menus":
            menus, items = (int(n) for n in next(args).split(":"))
        elif arg == "--skip-taskbar":
            skip = True
        else:
            specs.append((arg, skip))
            skip = False
    titles = [title for title, _ in specs]
    windows = []
    for title, skip_taskbar in specs:
        window = Gtk.Window(title=title)
        window.set_default_size(320, 200)
        window.set_skip_taskbar_hint(skip_taskbar)
        if notebook:
            box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
            box.pack_start(window_menu(titles, kind, menus, items), False, False, 0)
            pages = Gtk.Notebook()
            for name in ("One", "Two", "Three"):
                pages.append_page(Gtk.Label(label=name), Gtk.Label(label=name))
            pages.connect("switch-page", lambda _nb, _page, n: say("selected", n))
            box.pack_start(pages, True, True, 0)
            window.add(box)
        window.connect("map-event", lambda w, _e, t=title: say("window", t, w.get_window().get_xid()))
        window.show_all()
        windows.append(window)

    def closed(_source, _condition):
        Gtk.main_quit()
        return False

    GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.IO_HUP | GLib.IO_IN, closed)
    Gtk.main()


main()
