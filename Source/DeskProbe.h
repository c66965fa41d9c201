#pragma once

class TFormMain;

// What a desk driven from outside through the X server (scripts/xdesk.sh) reads to know where
// the menus are and what the desk shows: with KX2_DESK_PROBE naming a file, the main window
// writes a few lines there ten times a second. Nothing runs without the variable.
//
// The lines, tab-separated:
//   seq      <n>                                      counts the snapshots
//   locked   0|1                                      the screen lock is up
//   desktop  0|1                                      the first desktop has been loaded
//   main     <X window> <title>                       the main window
//   modal    <X window> <object name> <title>         the modal window the keyboard goes to
//   popup    <X window> <title>                       the open pop-up (a menu)
//   top      <caption> <x> <y>                        a menu title's centre, screen coordinates
//   item     <path> <keys> <kind 0|1|2>               a menu item, the keys that reach it once
//                                                     its title is clicked ("Down Down Right .."),
//                                                     1 a view of a window, 2 a view as a dialog
//   view     <view name> <object name> <shown 0|1>    a view host of the desktop
//   window   <X window> <object name> <title>         another visible window of the program
void DeskProbeInstall(TFormMain* form);
