#pragma once
// figview FIGURE --song SONG.wav --frames DIR: the figure's dance to a song, one
// picture per tick of the saver, through the saver's own listening chain fed with the
// song's samples instead of a device. The same song gives the same pictures.

#include <string>

struct TSongOptions {
    // A stick file, a package, or *N for a built-in figure.
    std::string Figure;
    std::wstring Song;
    std::wstring Frames;
    int Size = 480;
    // The caption beneath each picture; empty for none.
    std::string Title;
    // Seed of the random levels the saver dances to while nothing is heard.
    unsigned Seed = 1;
};

// Writes DIR/frame00001.png and on, one per 30 ms of the song, and DIR/levels.txt with
// each tick's band levels; returns the exit code (1 for a figure or song that does not
// load, 3 for a picture that cannot be written).
int RenderSong(const TSongOptions& Options);
