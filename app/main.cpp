// nubo-connect: the game binary. Parses the command line, picks a backend and starts the game.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("nubo-connect: the game is being assembled\n");
    return 0;
}
