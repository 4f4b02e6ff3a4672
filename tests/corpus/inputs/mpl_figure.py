# A matplotlib figure with a line plot and an image, saved as PS or EPS
# (the image goes out as lines of hex digits).
import sys

import matplotlib
matplotlib.use("ps")
import matplotlib.pyplot as plt

matplotlib.rcParams["ps.fonttype"] = 3
fig, (left, right) = plt.subplots(1, 2, figsize=(6, 3))
xs = [x / 10 for x in range(0, 101)]
left.plot(xs, [x * x for x in xs], label="x^2 (100%)")
left.plot(xs, [10 * x for x in xs], "--", label="10x")
left.legend(framealpha=1)
left.set_title("Lines")
right.imshow([[(x * y) % 17 for x in range(40)] for y in range(30)],
             interpolation="nearest")
right.set_title("Image")
fig.tight_layout()
fig.savefig(sys.argv[1], dpi=36, metadata={"CreationDate": None})
