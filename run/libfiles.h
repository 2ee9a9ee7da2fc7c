// The BOINC library's own files in the working directory, looked at before the library starts:
// each that exists must be a regular file (a FIFO would hold the library, and the run, for
// ever), and the directory's lock "boinc_lockfile" is taken the library's way before the
// library takes it, so that a second process in the directory is found at once.
#pragma once

#include <string>

// The first of the library's files that stands in the directory as something other than a
// regular file, with what is wrong in *why ("is not a regular file"); nullptr when there is
// none. A link is followed, as for the run's own files; a link to nothing is a file still to be
// made. Nothing is opened.
const char* unusable_library_file(std::string* why);

enum dir_lock {
  LOCK_TAKEN,   // this process holds the lock until it ends
  LOCK_HELD,    // another process holds it
  LOCK_FAILED,  // it could not be opened or locked: *why says so ("cannot open "boinc_lockfile": ...")
};
// Takes the directory's lock as the library does (the whole of "boinc_lockfile" write-locked,
// the file made when missing with the library's mode). Held, it is kept until the process ends:
// a lock belongs to the process, so the library's own lock in this process then succeeds, and
// no second process can come between the two. A lock held elsewhere changes nothing.
dir_lock take_directory_lock(std::string* why);

// A run started by hand: the directory holds no "init_data.xml", which a BOINC client gives every
// task and without which the library always runs standalone.
bool started_by_hand();
