#!/usr/bin/env python3
"""Counts the repeated frames a display would show, from a frame log of the snake program.

    SNAKE_FRAME_LOG=frames.log build/desktop/snake --play single-endless --autoplay
    python3 tools/frames/repeats.py frames.log [--hz 60] [--skip 1.0] [--seconds 10]

Each line of the log is one frame handed to the display, in microseconds: when it was handed over, how
long the present took, the frame's cost and the wait before it was shown. --presented counts from the end
of each present instead of its start (what a display that takes the picture only then would see). A display refreshing at --hz shows, at each refresh, the last frame handed to
it; a refresh that comes with no new frame since the one before repeats a frame. The display's refresh
phase against our clock is unknown, so the count is given for 100 phases: the mean and the worst."""
import argparse
import bisect
import sys


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('log')
    ap.add_argument('--hz', type=float, default=60.0, help='refresh rate of the display (default 60)')
    ap.add_argument('--skip', type=float, default=1.0, help='seconds of start-up left out (default 1)')
    ap.add_argument('--seconds', type=float, default=10.0, help='seconds counted after that (default 10)')
    ap.add_argument('--presented', action='store_true', help='time each frame by the end of its present')
    args = ap.parse_args()

    times = []
    with open(args.log) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2:
                times.append(int(fields[0]) + (int(fields[1]) if args.presented else 0))
    times.sort()
    if len(times) < 2:
        sys.exit('repeats.py: the log holds fewer than two frames')
    start = times[0] + args.skip * 1e6
    end = start + args.seconds * 1e6
    if times[-1] < end:
        end = times[-1]
    period = 1e6 / args.hz
    refreshes = int((end - start) // period)
    if refreshes < 2:
        sys.exit('repeats.py: the log is too short for the time asked')
    counts = []
    for phase in range(100):
        t0 = start + period * phase / 100.0
        repeated = 0
        previous = t0
        for k in range(1, refreshes):
            refresh = t0 + k * period
            # frames handed over in (previous refresh, this refresh]
            shown = bisect.bisect_right(times, refresh) - bisect.bisect_right(times, previous)
            if shown == 0:
                repeated += 1
            previous = refresh
        counts.append(repeated)
    seconds = (refreshes - 1) * period / 1e6
    frames = bisect.bisect_right(times, start + seconds * 1e6) - bisect.bisect_right(times, start)
    mean = sum(counts) / len(counts)
    print('%d frames in %.1f s (%.2f per second); at %g Hz, repeated refreshes per second: mean %.2f, '
          'worst phase %.2f' % (frames, seconds, frames / seconds, args.hz, mean / seconds, max(counts) / seconds))


if __name__ == '__main__':
    main()
