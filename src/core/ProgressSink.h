#pragma once

// Receives the progress position (0 to 100) while a console program runs.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void setProgressPosition(int position) = 0;
};
