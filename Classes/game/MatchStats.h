// What happened in a single-player match beyond the player's own score: deaths, bullets fired, power-ups
// eaten and used, food eaten by robots. The map counts them as they happen; a run with a frame limit reads
// them into its summary line, so that a headless match shows that the robots eat, fire and die.
#pragma once

class MatchStats {
public:
    void snakeDied(bool robot);
    void bulletFired();
    void properEaten();
    void properUsed();
    void robotAte(int mass);

    int getRobotDeaths() const { return _robotDeaths; }
    int getBulletsFired() const { return _bulletsFired; }
    int getPropersEaten() const { return _propersEaten; }
    int getPropersUsed() const { return _propersUsed; }
    int getRobotFood() const { return _robotFood; }

private:
    int _robotDeaths = 0;
    int _bulletsFired = 0;
    int _propersEaten = 0;
    int _propersUsed = 0;
    int _robotFood = 0;  // mass robots gained by eating
};
