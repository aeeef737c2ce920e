# The example programs, in the order a course takes them: NAME.vas in this folder, with its
# cases in NAME.cases. The build assembles and checks them, and the page's Examples menu
# lists them in this order.
set(VELDAN_EXAMPLE_NAMES add countdown larger multiply double total)
