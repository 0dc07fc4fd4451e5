/* The emulated console's joystick, for scripts/console-machine: a static
 * program in the guest that makes a joystick through /dev/uinput, whose
 * button n is the console's button n (BTN_JOYSTICK + n, with the axes
 * ABS_X and ABS_Y that make it a joystick), and presses and releases its
 * buttons as the host says on a serial port, one command a line:
 *
 *   press N | release N | tap N | ready?
 *
 * A tap is a press and its release written in one go: the program takes one
 * event a frame, so the press is the current event of one frame and the
 * release of the next, as the desktop's script player gives them. After a
 * command has reached the kernel the pad answers "pad: done COMMAND"; a line
 * it cannot read gets "pad: refused LINE". It says "pad: ready" when it has
 * made the joystick and to "ready?", for a host that came after that.
 *
 *   console_pad SERIAL_DEVICE */
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#define PAD_BUTTONS 19 /* 0 up .. 18 the stick's click */

static int write_all(int fd, const void* data, size_t size) {
  const char* p = (const char*)data;
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) return -1;
    p += n;
    size -= (size_t)n;
  }
  return 0;
}

static void set_event(struct input_event* e, int type, int code, int value) {
  memset(e, 0, sizeof *e);
  e->type = (unsigned short)type;
  e->code = (unsigned short)code;
  e->value = value;
}

static int make_pad(void) {
  struct uinput_user_dev dev;
  int fd = open("/dev/uinput", O_WRONLY);
  int n;
  if (fd < 0) return -1;
  if (ioctl(fd, UI_SET_EVBIT, EV_KEY) < 0 || ioctl(fd, UI_SET_EVBIT, EV_ABS) < 0 ||
      ioctl(fd, UI_SET_EVBIT, EV_SYN) < 0 || ioctl(fd, UI_SET_ABSBIT, ABS_X) < 0 || ioctl(fd, UI_SET_ABSBIT, ABS_Y) < 0)
    return -1;
  for (n = 0; n < PAD_BUTTONS; n++)
    if (ioctl(fd, UI_SET_KEYBIT, BTN_JOYSTICK + n) < 0) return -1;
  memset(&dev, 0, sizeof dev);
  strncpy(dev.name, "console pad", UINPUT_MAX_NAME_SIZE - 1);
  dev.id.bustype = BUS_VIRTUAL;
  dev.id.vendor = 1;
  dev.id.product = 1;
  dev.id.version = 1;
  dev.absmin[ABS_X] = dev.absmin[ABS_Y] = -1;
  dev.absmax[ABS_X] = dev.absmax[ABS_Y] = 1;
  if (write_all(fd, &dev, sizeof dev) < 0 || ioctl(fd, UI_DEV_CREATE) < 0) return -1;
  return fd;
}

/* Writes the changes of one command, each followed by its report, in one
 * write. */
static int send_command(int pad, const char* command, int button) {
  struct input_event events[4];
  int count = 0;
  int press = strcmp(command, "press") == 0 || strcmp(command, "tap") == 0;
  int release = strcmp(command, "release") == 0 || strcmp(command, "tap") == 0;
  if (press) {
    set_event(&events[count++], EV_KEY, BTN_JOYSTICK + button, 1);
    set_event(&events[count++], EV_SYN, SYN_REPORT, 0);
  }
  if (release) {
    set_event(&events[count++], EV_KEY, BTN_JOYSTICK + button, 0);
    set_event(&events[count++], EV_SYN, SYN_REPORT, 0);
  }
  if (count == 0) return -1;
  return write_all(pad, events, sizeof events[0] * (size_t)count);
}

int main(int argc, char** argv) {
  struct termios mode;
  FILE* serial_in;
  FILE* serial_out;
  char line[128];
  int pad;
  if (argc != 2) {
    fprintf(stderr, "usage: console_pad SERIAL_DEVICE\n");
    return 2;
  }
  pad = make_pad();
  if (pad < 0) {
    perror("console_pad: /dev/uinput");
    return 1;
  }
  serial_in = fopen(argv[1], "r");
  serial_out = fopen(argv[1], "w");
  if (!serial_in || !serial_out) {
    perror(argv[1]);
    return 1;
  }
  /* Whole lines, not echoed back to the host. */
  if (tcgetattr(fileno(serial_in), &mode) == 0) {
    mode.c_lflag &= (tcflag_t) ~(ECHO | ECHOE | ECHOK | ECHONL);
    mode.c_lflag |= ICANON;
    mode.c_iflag &= (tcflag_t) ~(IXON | IXOFF);
    mode.c_oflag &= (tcflag_t)~OPOST;
    tcsetattr(fileno(serial_in), TCSANOW, &mode);
  }
  fprintf(serial_out, "pad: ready\n");
  fflush(serial_out);
  while (fgets(line, sizeof line, serial_in)) {
    char command[16];
    int button = -1;
    char end = 0;
    line[strcspn(line, "\r\n")] = 0;
    if (line[0] == 0) continue;
    if (strcmp(line, "ready?") == 0) {
      fprintf(serial_out, "pad: ready\n");
      fflush(serial_out);
      continue;
    }
    if (sscanf(line, "%15s %d %c", command, &button, &end) != 2 || button < 0 || button >= PAD_BUTTONS ||
        send_command(pad, command, button) < 0) {
      fprintf(serial_out, "pad: refused %s\n", line);
    } else {
      fprintf(serial_out, "pad: done %s\n", line);
    }
    fflush(serial_out);
  }
  return 0;
}
