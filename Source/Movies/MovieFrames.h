// Movie documents as script playback sees them: which documents are movies,
// their current frame, and the storing of frames a playback makes.
#pragma once

class canvas;

// True while a movie plays; the application does not quit then.
extern bool movie_playing;

// Marks the document as a movie of frameCount frames at frame 0 (0 frames:
// no longer a movie).
void set_movie_frames(canvas* document, int frameCount);
bool is_movie(const canvas* document);
// The current frame of a movie document (0 for any other).
int current_movie_frame(const canvas* document);
// Frames stored since frame output was started.
int stored_movie_frames();

// Prepares storing the frames of a playback in the current document; false
// when that cannot be done (no movie is current).
bool start_frame_output(short kind);
// Moves the current movie to its next frame, storing the current one; false
// when there is no next frame.
bool frame_page_up(bool backwards);
// Selects the whole of the current movie frame.
void new_frame_select_all();
